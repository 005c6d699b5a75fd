#pragma once

#include <optional>

#include <QByteArray>

// The parts of a RIFF/WAVE image that a player needs: the PCM layout and the samples.
struct WaveImage {
    int Channels = 0;
    int SampleRate = 0;
    int BitsPerSample = 0;
    QByteArray Samples;

    // Nothing when the bytes are not an uncompressed PCM WAVE image with a format and a data
    // chunk.
    static std::optional<WaveImage> Parse(const QByteArray& wav);
};
