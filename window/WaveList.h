#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

#include "MediaManifest.h"
#include "SoundOutput.h"

// The built-in sounds, reached by position in stored order, and the one place that plays
// them. The list owns its output so that a sound still playing is stopped before the
// sounds' data goes.
class WaveList {
  public:
    struct Item {
        QByteArray wave;
        int Ident = 0;
        // The built-in file the sound is read from, until it has been.
        QString source;
    };

    WaveList(std::unique_ptr<SoundOutput> output, std::vector<Item> items);

    // The items of one list of the media manifest, played on the given output. A sound is
    // unpacked the first time it is asked for, not before the window can show.
    static WaveList fromResources(const QString& list, std::unique_ptr<SoundOutput> output);
    // The same from the manifest's entries, read once for every list.
    static WaveList fromManifest(const std::vector<MediaManifestEntry>& manifest,
                                 const QString& list, std::unique_ptr<SoundOutput> output);

    int count() const { return int(m_items.size()); }
    // Empty data and Ident 0 for a position outside the list.
    QByteArray wave(int position) const;
    int Ident(int position) const;

    // Returns at once. A position without data and a system without an output device give
    // silence; a refusal of the system is an OsError.
    Status play(int position);

  private:
    mutable std::vector<Item> m_items;
    // After the items: members go in reverse order, and the output stops its sound as it goes.
    std::unique_ptr<SoundOutput> m_output;
};
