#include "AudioSinkOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

#include "OsError.h"
#include "WaveImage.h"

namespace {

QAudioFormat::SampleFormat SampleFormatFor(int bitsPerSample) {
    switch (bitsPerSample) {
        case 8:
            return QAudioFormat::UInt8;
        case 16:
            return QAudioFormat::Int16;
        case 32:
            return QAudioFormat::Int32;
        default:
            return QAudioFormat::Unknown;
    }
}

QString Describe(QAudio::Error error) {
    switch (error) {
        case QAudio::OpenError:
            return QStringLiteral("The audio device could not be opened");
        case QAudio::IOError:
            return QStringLiteral("The audio device could not be read from or written to");
        case QAudio::UnderrunError:
            return QStringLiteral("The audio device was not fed data fast enough");
        case QAudio::FatalError:
            return QStringLiteral("The audio device is not usable");
        case QAudio::NoError:
            break;
    }
    return {};
}

}  // namespace

AudioSinkOutput::AudioSinkOutput() = default;

AudioSinkOutput::~AudioSinkOutput() {
    Stop();
}

bool AudioSinkOutput::HasDevice() {
    return !QMediaDevices::audioOutputs().isEmpty();
}

Status AudioSinkOutput::Play(const QByteArray& wav) {
    Stop();
    const std::optional<WaveImage> image = WaveImage::Parse(wav);
    if (!image) {
        return OsError();
    }
    QAudioFormat format;
    format.setChannelCount(image->Channels);
    format.setSampleRate(image->SampleRate);
    format.setSampleFormat(SampleFormatFor(image->BitsPerSample));
    if (format.sampleFormat() == QAudioFormat::Unknown) {
        return OsError();
    }

    m_buffer.setData(image->Samples);
    m_buffer.open(QIODevice::ReadOnly);
    m_sink = std::make_unique<QAudioSink>(QMediaDevices::defaultAudioOutput(), format);
    m_sink->start(&m_buffer);
    const QAudio::Error error = m_sink->error();
    if (error != QAudio::NoError || m_sink->state() == QAudio::StoppedState) {
        Stop();
        if (error == QAudio::NoError) {
            return OsError();
        }
        return OsError(int(error), Describe(error));
    }
    return {};
}

void AudioSinkOutput::Stop() {
    if (m_sink) {
        m_sink->stop();
        m_sink.reset();
    }
    m_buffer.close();
}
