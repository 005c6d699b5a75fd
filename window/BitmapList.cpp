#include "BitmapList.h"

#include <utility>

#include "MediaManifest.h"
#include "MediaResources.h"
#include "Pictures.h"

BitmapList::BitmapList(std::vector<Item> items) : m_items(std::move(items)) {}

BitmapList BitmapList::FromResources(const QString& list) {
    std::vector<Item> items;
    for (const MediaManifestEntry& entry : ReadManifest(ReadResource(kMediaManifest), list)) {
        items.push_back(
            {QImage(), entry.Ident, entry.Description, QStringLiteral(":/") + entry.File});
    }
    return BitmapList(std::move(items));
}

BitmapList::Item* BitmapList::At(int position) const {
    if (position < 0 || position >= Count()) {
        return nullptr;
    }
    return &m_items[std::size_t(position)];
}

QImage BitmapList::Picture(int position) const {
    Item* item = At(position);
    if (item == nullptr) {
        return {};
    }
    if (item->Picture.isNull() && !item->Source.isEmpty()) {
        item->Picture = ReadPicture(item->Source, "BMP");
        item->Source.clear();
    }
    return item->Picture;
}

int BitmapList::Ident(int position) const {
    const Item* item = At(position);
    return item ? item->Ident : 0;
}

QString BitmapList::Description(int position) const {
    const Item* item = At(position);
    return item ? item->Description : QString();
}
