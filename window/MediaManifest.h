#pragma once

#include <vector>

#include <QByteArray>
#include <QString>

inline const QString kMediaManifest = QStringLiteral(":/media/media.txt");

// One line of the media manifest: which list an item belongs to, where it stands in it,
// its Ident, its file below the resource root and its Description.
struct MediaManifestEntry {
    QString list;
    int position = 0;
    int Ident = 0;
    QString file;
    QString Description;
};

// Every entry of the manifest, those of each list ordered by position. Lines that do not have
// all five fields with whole numbers in the middle (and a position of 0 or more) are left out.
// The description is the rest of the line, so a link may itself hold semicolons.
std::vector<MediaManifestEntry> readManifest(const QByteArray& text);
// The entries of the given list among those read, in their order.
std::vector<MediaManifestEntry> entriesOf(const std::vector<MediaManifestEntry>& manifest,
                                          const QString& list);
// The entries of the given list, ordered by position.
std::vector<MediaManifestEntry> readManifest(const QByteArray& text, const QString& list);
