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

bool AudioModuleOutput::Load() {
    if (m_tried) {
        return m_output != nullptr;
    }
    m_tried = true;
    const auto create =
        reinterpret_cast<CreateSoundOutputFunction>(m_library.resolve(kCreateSoundOutputSymbol));
    if (create == nullptr) {
        qWarning("No sound: %s", qUtf8Printable(m_library.errorString()));
        return false;
    }
    m_output.reset(create());
    return m_output != nullptr;
}

bool AudioModuleOutput::HasDevice() {
    return Load() && m_output->HasDevice();
}

void AudioModuleOutput::Play(const QByteArray& wav) {
    if (Load()) {
        m_output->Play(wav);
    }
}

void AudioModuleOutput::Stop() {
    if (m_output) {
        m_output->Stop();
    }
}
