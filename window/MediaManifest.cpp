/*
 * Parses semicolon-separated text into entries, silently dropping lines that fail the checks.
 * Entries of all lists are sorted together by position, and entriesOf() keeps the order it finds,
 * so picking out one list needs no second sort.
 */
#include "MediaManifest.h"

#include <algorithm>
#include <iterator>

#include <QList>

std::vector<MediaManifestEntry> readManifest(const QByteArray& text) {
    std::vector<MediaManifestEntry> entries;
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        QList<QByteArray> fields = line.split(';');
        if (fields.size() < 5) {
            continue;
        }
        MediaManifestEntry entry;
        entry.list = QString::fromUtf8(fields[0]);
        bool positionOk = false;
        bool identOk = false;
        entry.position = fields[1].toInt(&positionOk);
        entry.Ident = fields[2].toInt(&identOk);
        if (!positionOk || !identOk || entry.position < 0) {
            continue;
        }
        entry.file = QString::fromUtf8(fields[3]);
        // The 4 counts the semicolons before the description: in "a;0;7;f;x;y" the four fields
        // take 4 bytes, so mid(8) yields "x;y".
        entry.Description = QString::fromUtf8(line.mid(fields[0].size() + fields[1].size() +
                                                       fields[2].size() + fields[3].size() + 4));
        entries.push_back(std::move(entry));
    }
    // Stable, so entries with the same position keep the order of their lines.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const MediaManifestEntry& a, const MediaManifestEntry& b) {
                         return a.position < b.position;
                     });
    return entries;
}

std::vector<MediaManifestEntry> entriesOf(const std::vector<MediaManifestEntry>& manifest,
                                          const QString& list) {
    std::vector<MediaManifestEntry> entries;
    std::copy_if(manifest.begin(), manifest.end(), std::back_inserter(entries),
                 [&](const MediaManifestEntry& entry) { return entry.list == list; });
    return entries;
}

std::vector<MediaManifestEntry> readManifest(const QByteArray& text, const QString& list) {
    return entriesOf(readManifest(text), list);
}
