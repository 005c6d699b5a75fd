#pragma once

#include <QByteArray>

#include "Status.h"

// Where the built-in sounds go. The program only starts sounds and never waits for them,
// so an output needs no more than this; tests put a recorder in its place.
class SoundOutput {
  public:
    virtual ~SoundOutput() = default;

    virtual bool hasDevice() = 0;
    // Starts the WAV image and returns at once, cutting off any sound still playing. An
    // OsError when the system refuses to play it.
    virtual Status play(const QByteArray& wav) = 0;
    virtual void stop() = 0;
};

// A system without a sound device: every sound is silence. For tools that read the sounds
// without playing them.
class NoSoundDevice : public SoundOutput {
  public:
    bool hasDevice() override { return false; }
    Status play(const QByteArray&) override { return {}; }
    void stop() override {}
};
