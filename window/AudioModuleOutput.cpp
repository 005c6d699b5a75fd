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

QString AudioModuleOutput::DefaultPath() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/" SOTOSKOP_AUDIO_MODULE));
}

Status AudioModuleOutput::Load() {
    if (!m_loaded) {
        const auto create = reinterpret_cast<CreateSoundOutputFunction>(
            m_library.resolve(kCreateSoundOutputSymbol));
        if (create != nullptr) {
            m_output.reset(create());
        }
        m_loaded = m_output != nullptr
                       ? Status()
                       : Status::Error("No sound: " + m_library.errorString().toStdString());
    }
    return *m_loaded;
}

bool AudioModuleOutput::HasDevice() {
    return Load() && m_output->HasDevice();
}

Status AudioModuleOutput::Play(const QByteArray& wav) {
    return Load() ? m_output->Play(wav) : Status();
}

void AudioModuleOutput::Stop() {
    if (m_output) {
        m_output->Stop();
    }
}
