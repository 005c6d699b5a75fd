/*
 * Keeps sounds by position and reads each from its resource on first request, so building the list
 * costs only the manifest lookup and play() may pay for the read.
 */
#include "WaveList.h"

#include <utility>

#include "MediaManifest.h"
#include "MediaResources.h"

WaveList::WaveList(std::unique_ptr<SoundOutput> output, std::vector<Item> items)
    : m_items(std::move(items)), m_output(std::move(output)) {}

WaveList WaveList::fromResources(const QString& list, std::unique_ptr<SoundOutput> output) {
    return fromManifest(readManifest(readResource(kMediaManifest)), list, std::move(output));
}

WaveList WaveList::fromManifest(const std::vector<MediaManifestEntry>& manifest,
                                const QString& list, std::unique_ptr<SoundOutput> output) {
    std::vector<Item> items;
    for (const MediaManifestEntry& entry : entriesOf(manifest, list)) {
        items.push_back({QByteArray(), entry.Ident, QStringLiteral(":/") + entry.file});
    }
    return WaveList(std::move(output), std::move(items));
}

QByteArray WaveList::wave(int position) const {
    if (position < 0 || position >= count()) {
        return {};
    }
    // A reference into the mutable vector, so that this const method can store what it reads.
    Item& item = m_items[std::size_t(position)];
    if (!item.source.isEmpty()) {
        item.wave = readResource(item.source);
        // An empty source marks the read as done, even when it gave no data, so it is not
        // repeated. Items built with their data and no source skip the read altogether.
        item.source.clear();
    }
    return item.wave;
}

int WaveList::Ident(int position) const {
    if (position < 0 || position >= count()) {
        return 0;
    }
    return m_items[std::size_t(position)].Ident;
}

Status WaveList::play(int position) {
    const QByteArray sound = wave(position);
    if (sound.isEmpty() || !m_output || !m_output->hasDevice()) {
        return {};
    }
    return m_output->play(sound);
}
