#include "WaveList.h"

#include <utility>

#include "MediaManifest.h"
#include "MediaResources.h"

WaveList::WaveList(std::unique_ptr<SoundOutput> output, std::vector<Item> items)
    : m_items(std::move(items)), m_output(std::move(output)) {}

WaveList WaveList::FromResources(const QString& list, std::unique_ptr<SoundOutput> output) {
    std::vector<Item> items;
    for (const MediaManifestEntry& entry : ReadManifest(ReadResource(kMediaManifest), list)) {
        items.push_back({QByteArray(), entry.Ident, QStringLiteral(":/") + entry.File});
    }
    return WaveList(std::move(output), std::move(items));
}

QByteArray WaveList::Wave(int position) const {
    if (position < 0 || position >= Count()) {
        return {};
    }
    Item& item = m_items[std::size_t(position)];
    if (!item.Source.isEmpty()) {
        item.Wave = ReadResource(item.Source);
        item.Source.clear();
    }
    return item.Wave;
}

int WaveList::Ident(int position) const {
    if (position < 0 || position >= Count()) {
        return 0;
    }
    return m_items[std::size_t(position)].Ident;
}

Status WaveList::Play(int position) {
    const QByteArray wave = Wave(position);
    if (wave.isEmpty() || !m_output || !m_output->HasDevice()) {
        return {};
    }
    return m_output->Play(wave);
}
