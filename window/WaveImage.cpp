/*
 * Walks the chunks of a WAVE byte array from front to back, keeping the layout from "fmt " and
 * returning at the first "data" chunk, so whatever follows it is not read.
 */
#include "WaveImage.h"

#include <cstdint>

namespace {

constexpr int kChunkHeader = 8;
constexpr int kPcmFormatLength = 16;
constexpr std::uint16_t kPcmTag = 1;

// Does no bounds check: the caller must know that four bytes exist at this offset. The top byte is
// widened first because shifting it as an int could reach the sign bit.
std::uint32_t le32(const QByteArray& bytes, qsizetype at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}

std::uint16_t le16(const QByteArray& bytes, qsizetype at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
    return std::uint16_t(p[0] | (p[1] << 8));
}

}  // namespace

std::optional<WaveImage> WaveImage::parse(const QByteArray& wav) {
    if (wav.size() < 12 || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE") {
        return std::nullopt;
    }
    WaveImage image;
    bool haveFormat = false;
    qsizetype at = 12;
    // A 5-byte body at 20 is followed by one pad byte, so the next header is read at 26.
    while (at + kChunkHeader <= wav.size()) {
        const QByteArray id = wav.mid(at, 4);
        const qsizetype length = le32(wav, at + 4);
        const qsizetype body = at + kChunkHeader;
        // The loop condition keeps body within the array, so this difference cannot go negative.
        if (length > wav.size() - body) {
            return std::nullopt;
        }
        if (id == "fmt ") {
            if (length < kPcmFormatLength || le16(wav, body) != kPcmTag) {
                return std::nullopt;
            }
            image.channels = le16(wav, body + 2);
            image.sampleRate = int(le32(wav, body + 4));
            image.bitsPerSample = le16(wav, body + 14);
            haveFormat = true;
        } else if (id == "data") {
            // A data chunk before its format cannot be played.
            if (!haveFormat || image.channels == 0 || image.sampleRate <= 0 ||
                image.bitsPerSample == 0) {
                return std::nullopt;
            }
            image.samples = wav.mid(body, length);
            return image;
        }
        // Chunks are padded to an even length.
        at = body + length + (length & 1);
    }
    return std::nullopt;
}
