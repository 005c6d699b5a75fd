#include "BitmapList.h"

#include <utility>

#include "MediaManifest.h"
#include "MediaResources.h"

BitmapList::BitmapList(std::vector<Item> items) : m_items(std::move(items)) {}

BitmapList BitmapList::FromResources(const QString& list) {
    std::vector<Item> items;
    for (const MediaManifestEntry& entry : ReadManifest(ReadResource(kMediaManifest), list)) {
        items.push_back({QImage::fromData(ReadResource(QStringLiteral(":/") + entry.File)),
                         entry.Ident, entry.Description});
    }
    return BitmapList(std::move(items));
}

const BitmapList::Item* BitmapList::At(int position) const {
    if (position < 0 || position >= Count()) {
        return nullptr;
    }
    return &m_items[std::size_t(position)];
}

QImage BitmapList::Picture(int position) const {
    const Item* item = At(position);
    return item ? item->Picture : QImage();
}

int BitmapList::Ident(int position) const {
    const Item* item = At(position);
    return item ? item->Ident : 0;
}

QString BitmapList::Description(int position) const {
    const Item* item = At(position);
    return item ? item->Description : QString();
}
