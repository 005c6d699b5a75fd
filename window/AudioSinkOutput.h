#pragma once

#include <memory>

#include <QBuffer>
#include <QByteArray>

#include "SoundOutput.h"

class QAudioSink;

// Plays WAV images from memory on the default audio output.
class AudioSinkOutput : public SoundOutput {
  public:
    AudioSinkOutput();
    ~AudioSinkOutput() override;

    AudioSinkOutput(const AudioSinkOutput&) = delete;
    AudioSinkOutput& operator=(const AudioSinkOutput&) = delete;

    bool hasDevice() override;
    Status play(const QByteArray& wav) override;
    void stop() override;

  private:
    // Declared before the sink so that the sink goes first and never reads freed samples.
    QBuffer m_buffer;
    std::unique_ptr<QAudioSink> m_sink;
};
