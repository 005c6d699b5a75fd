#pragma once

#include <optional>

#include <QByteArray>

// The parts of a RIFF/WAVE image that a player needs: the PCM layout and the samples.
struct WaveImage {
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    QByteArray samples;

    // Nothing when the bytes are not an uncompressed PCM WAVE image with a format and a data
    // chunk.
    static std::optional<WaveImage> parse(const QByteArray& wav);
};
