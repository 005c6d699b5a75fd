#pragma once

#include <vector>

#include <QImage>
#include <QString>

#include "MediaManifest.h"

// A list of built-in pictures (the banners, the logos), reached by position in stored order.
// Each item also keeps the Ident and Description it was stored with, of which the program reads
// only the Description, and the words the picture shows, for those who cannot see it.
class BitmapList {
  public:
    struct Item {
        QImage picture;
        int Ident = 0;
        QString Description;
        // The built-in file the picture is read from, until it has been.
        QString source;
        QString altText;
    };

    BitmapList() = default;
    explicit BitmapList(std::vector<Item> items);

    // The items of one list of the media manifest, with the words of each from the list of
    // the same name followed by "ALT", where it has them. A picture is unpacked and decoded the
    // first time it is asked for: the window shows one banner and at most one logo at a time,
    // and unpacking all forty would hold up its first paint.
    static BitmapList fromResources(const QString& list);
    // The same from the manifest's entries, read once for every list.
    static BitmapList fromManifest(const std::vector<MediaManifestEntry>& manifest,
                                   const QString& list);

    int count() const { return int(m_items.size()); }
    // A null picture, Ident 0 and an empty text for a position outside the list.
    QImage picture(int position) const;
    int Ident(int position) const;
    QString Description(int position) const;
    // Empty where the picture has no words of its own.
    QString altText(int position) const;

  private:
    Item* at(int position) const;

    mutable std::vector<Item> m_items;
};
