#include "MediaManifest.h"

#include <algorithm>

#include <QList>

std::vector<MediaManifestEntry> readManifest(const QByteArray& text, const QString& list) {
    std::vector<MediaManifestEntry> entries;
    // Most lines belong to other lists; they are passed over before they are taken apart.
    const QByteArray key = list.toUtf8() + ';';
    for (QByteArray line : text.split('\n')) {
        if (!line.startsWith(key)) {
            continue;
        }
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        QList<QByteArray> fields = line.split(';');
        if (fields.size() < 5 || QString::fromUtf8(fields[0]) != list) {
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
        entry.Description = QString::fromUtf8(line.mid(fields[0].size() + fields[1].size() +
                                                       fields[2].size() + fields[3].size() + 4));
        entries.push_back(std::move(entry));
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const MediaManifestEntry& a, const MediaManifestEntry& b) {
                         return a.position < b.position;
                     });
    return entries;
}
