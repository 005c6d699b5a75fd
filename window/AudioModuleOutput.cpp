/*
 * Passes sound calls on to an output that a separately loaded library creates. load() does this on
 * the first call that needs it and keeps the outcome, so a failed load is not tried again.
 */
#include "AudioModuleOutput.h"

#include <utility>

#include <QCoreApplication>
#include <QDir>
#include <QtGlobal>

#include "AudioModule.h"

AudioModuleOutput::AudioModuleOutput(QString path) : m_library(std::move(path)) {}

// The library stays mapped: the toolkit's multimedia code keeps state of its own for the life
// of the process.
AudioModuleOutput::~AudioModuleOutput() = default;

QString AudioModuleOutput::defaultPath() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/" SOTOSKOP_AUDIO_MODULE));
}

Status AudioModuleOutput::load() {
    if (!m_loaded) {
        // resolve() loads the library if need be, and gives null when the library or the symbol is
        // not found.
        const auto create = reinterpret_cast<CreateSoundOutputFunction>(
            m_library.resolve(kCreateSoundOutputSymbol));
        if (create != nullptr) {
            m_output.reset(create());
        }
        m_loaded = m_output != nullptr
                       ? Status()
                       : Status::error("No sound: " + m_library.errorString().toStdString());
    }
    return *m_loaded;
}

bool AudioModuleOutput::hasDevice() {
    return load() && m_output->hasDevice();
}

Status AudioModuleOutput::play(const QByteArray& wav) {
    // Without the module this reports success; the reason for the silence comes from load() alone.
    return load() ? m_output->play(wav) : Status();
}

void AudioModuleOutput::stop() {
    // Does not load the module: without an output nothing can be playing.
    if (m_output) {
        m_output->stop();
    }
}
