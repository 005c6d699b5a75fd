/*
 * Plays a WAV image by handing its samples to a Qt audio sink. play() stops the sound before it,
 * fills and opens the buffer, and starts a new sink, which goes on reading the buffer after play()
 * has returned. stop() takes them down in the reverse order.
 */
#include "AudioSinkOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

#include "OsError.h"
#include "WaveImage.h"

namespace {

// WAV keeps 8-bit samples unsigned and wider ones signed. Other depths, such as 24 bits, give
// Unknown, which play() refuses.
QAudioFormat::SampleFormat sampleFormatFor(int bitsPerSample) {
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

QString describe(QAudio::Error error) {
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
    stop();
}

bool AudioSinkOutput::hasDevice() {
    return !QMediaDevices::audioOutputs().isEmpty();
}

Status AudioSinkOutput::play(const QByteArray& wav) {
    // Comes first because an open QBuffer does not take new data, and the old sink may still be
    // reading it.
    stop();
    const std::optional<WaveImage> image = WaveImage::parse(wav);
    if (!image) {
        return osError();
    }
    QAudioFormat format;
    format.setChannelCount(image->channels);
    format.setSampleRate(image->sampleRate);
    format.setSampleFormat(sampleFormatFor(image->bitsPerSample));
    if (format.sampleFormat() == QAudioFormat::Unknown) {
        return osError();
    }

    m_buffer.setData(image->samples);
    m_buffer.open(QIODevice::ReadOnly);
    m_sink = std::make_unique<QAudioSink>(QMediaDevices::defaultAudioOutput(), format);
    m_sink->start(&m_buffer);
    // Read before stop(), which destroys the sink. start() returns nothing, so a failure shows
    // only in this error or in a sink that is still stopped.
    const QAudio::Error error = m_sink->error();
    if (error != QAudio::NoError || m_sink->state() == QAudio::StoppedState) {
        stop();
        if (error == QAudio::NoError) {
            return osError();
        }
        return osError(int(error), describe(error));
    }
    return {};
}

void AudioSinkOutput::stop() {
    if (m_sink) {
        m_sink->stop();
        m_sink.reset();
    }
    // Closed only once the sink that reads from it is gone.
    m_buffer.close();
}
