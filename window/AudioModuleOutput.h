#pragma once

#include <memory>
#include <optional>

#include <QLibrary>
#include <QString>

#include "SoundOutput.h"

// The sound output of the audio module, loaded the first time it is wanted. The multimedia
// stack behind it is the largest part of the program's start and memory (bench/README.md has
// the figures), so it stays out of the process until the window has shown. A module that cannot
// be loaded leaves the program silent, as a machine without a sound device does.
class AudioModuleOutput : public SoundOutput {
  public:
    explicit AudioModuleOutput(QString path = defaultPath());
    ~AudioModuleOutput() override;

    AudioModuleOutput(const AudioModuleOutput&) = delete;
    AudioModuleOutput& operator=(const AudioModuleOutput&) = delete;

    // Where the module is installed, relative to the program.
    static QString defaultPath();

    // Loads the module now; later calls answer as the first did. Without the module the
    // program is silent, as on a machine without a sound device; the status says why.
    Status load();

    bool hasDevice() override;
    Status play(const QByteArray& wav) override;
    void stop() override;

  private:
    QLibrary m_library;
    std::optional<Status> m_loaded;
    std::unique_ptr<SoundOutput> m_output;
};
