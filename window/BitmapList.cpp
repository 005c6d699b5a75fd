/*
 * Builds lists of pictures from manifest entries and answers for them by position, with at() as
 * the bounds check behind each accessor. Only the path of a picture is stored at first; picture()
 * reads it on demand and keeps it, so even a const call can change an item.
 */
#include "BitmapList.h"

#include <utility>

#include "MediaResources.h"
#include "Pictures.h"

BitmapList::BitmapList(std::vector<Item> items) : m_items(std::move(items)) {}

BitmapList BitmapList::fromResources(const QString& list) {
    return fromManifest(readManifest(readResource(kMediaManifest)), list);
}

BitmapList BitmapList::fromManifest(const std::vector<MediaManifestEntry>& manifest,
                                    const QString& list) {
    std::vector<Item> items;
    for (const MediaManifestEntry& entry : entriesOf(manifest, list)) {
        items.push_back(
            {QImage(), entry.Ident, entry.Description, QStringLiteral(":/") + entry.file, {}});
    }
    BitmapList bitmaps(std::move(items));
    for (const MediaManifestEntry& entry : entriesOf(manifest, list + QStringLiteral("ALT"))) {
        // An ALT entry names its picture by position; one that points outside the list is passed
        // over.
        if (Item* item = bitmaps.at(entry.position)) {
            item->altText = entry.Description;
        }
    }
    return bitmaps;
}

// Const, yet gives a writable item, because m_items is mutable; picture() relies on that.
BitmapList::Item* BitmapList::at(int position) const {
    if (position < 0 || position >= count()) {
        return nullptr;
    }
    return &m_items[std::size_t(position)];
}

QImage BitmapList::picture(int position) const {
    Item* item = at(position);
    if (item == nullptr) {
        return {};
    }
    if (item->picture.isNull() && !item->source.isEmpty()) {
        item->picture = readPicture(item->source, "BMP");
        // Cleared whether or not the read succeeded, so a picture that cannot be read stays null
        // and is not tried again.
        item->source.clear();
    }
    return item->picture;
}

int BitmapList::Ident(int position) const {
    const Item* item = at(position);
    return item ? item->Ident : 0;
}

QString BitmapList::Description(int position) const {
    const Item* item = at(position);
    return item ? item->Description : QString();
}

QString BitmapList::altText(int position) const {
    const Item* item = at(position);
    return item ? item->altText : QString();
}
