/*
 * Builds BMP, WAV and ICO files in memory as byte arrays. Each encoder works out its sizes first,
 * then appends headers and data front to back through one little-endian writer, since no field is
 * filled in afterwards. The two BMP encoders share a template and differ only in how a pixel is
 * packed, while the icon encoder reuses the same bitmap info header without a file header. Images
 * are converted to a 32-bit format first so that scan lines can be read as QRgb.
 */
#include "Encoders.h"

#include <limits>

namespace mediagen {

namespace {

// 96 / 0.0254 is 3779.5, rounded up.
constexpr int kPixelsPerMetre = 3780;  // 96 dots per inch
constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;

class LittleEndianWriter {
  public:
    void u8(int value) { m_bytes.append(static_cast<char>(value & 0xff)); }
    // The low byte goes first, so 0x1234 is stored as 34 12; u32 builds on this, low half first.
    void u16(int value) {
        u8(value);
        u8(value >> 8);
    }
    void u32(std::uint32_t value) {
        u16(static_cast<int>(value & 0xffff));
        u16(static_cast<int>(value >> 16));
    }
    // The array reference accepts only four-character literals, and the terminating null is left
    // out.
    void tag(const char (&fourCc)[5]) { m_bytes.append(fourCc, 4); }
    void zeros(int count) { m_bytes.append(count, '\0'); }
    int size() const { return static_cast<int>(m_bytes.size()); }
    QByteArray bytes() const { return m_bytes; }

  private:
    QByteArray m_bytes;
};

// Rows are padded to whole 32-bit units: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4
// units, so 16 bytes.
int paddedRowSize(int width, int bitsPerPixel) {
    return (width * bitsPerPixel + 31) / 32 * 4;
}

void writeInfoHeader(LittleEndianWriter& out, int width, int height, int bitsPerPixel,
                     int imageSize, int pixelsPerMetre) {
    out.u32(kInfoHeaderSize);
    out.u32(static_cast<std::uint32_t>(width));
    out.u32(static_cast<std::uint32_t>(height));
    out.u16(1);  // planes
    out.u16(bitsPerPixel);
    out.u32(0);  // BI_RGB, no compression
    out.u32(static_cast<std::uint32_t>(imageSize));
    out.u32(static_cast<std::uint32_t>(pixelsPerMetre));
    out.u32(static_cast<std::uint32_t>(pixelsPerMetre));
    out.u32(0);  // colours used: all
    out.u32(0);  // important colours: all
}

// writePixel must append exactly bitsPerPixel / 8 bytes per call; otherwise the padding and the
// sizes already written in the headers no longer match the data.
template <typename WritePixel>
QByteArray encodeBmp(const QImage& source, int bitsPerPixel, WritePixel writePixel) {
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int rowSize = paddedRowSize(image.width(), bitsPerPixel);
    const int padding = rowSize - image.width() * bitsPerPixel / 8;
    const int imageSize = rowSize * image.height();
    const int offset = kFileHeaderSize + kInfoHeaderSize;

    LittleEndianWriter out;
    out.u8('B');
    out.u8('M');
    out.u32(static_cast<std::uint32_t>(offset + imageSize));
    out.u32(0);  // reserved
    out.u32(static_cast<std::uint32_t>(offset));
    writeInfoHeader(out, image.width(), image.height(), bitsPerPixel, imageSize, kPixelsPerMetre);
    // A positive height in the info header means the last row is stored first.
    for (int y = image.height() - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            writePixel(out, line[x]);
        }
        out.zeros(padding);
    }
    return out.bytes();
}

int to5Bits(int channel) {
    return channel >> 3;
}

// Widening repeats the top bits so that white stays white.
int from5Bits(int value) {
    // For example 31 gives 248 | 7 = 255, and 0 stays 0.
    return (value << 3) | (value >> 2);
}

// The largest result is 3 * 255 * 255 = 195075, well within an int.
int squaredDistance(QRgb a, QRgb b) {
    const int dr = qRed(a) - qRed(b);
    const int dg = qGreen(a) - qGreen(b);
    const int db = qBlue(a) - qBlue(b);
    return dr * dr + dg * dg + db * db;
}

int nearestIndex(QRgb colour, const QList<QRgb>& palette) {
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < palette.size(); ++i) {
        const int distance = squaredDistance(colour, palette[i]);
        // The strict comparison lets the lowest index win when two palette entries are equally
        // near.
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace

QByteArray encodeBmp24(const QImage& image) {
    return encodeBmp(image, 24, [](LittleEndianWriter& out, QRgb pixel) {
        out.u8(qBlue(pixel));
        out.u8(qGreen(pixel));
        out.u8(qRed(pixel));
    });
}

QByteArray encodeBmp16(const QImage& image) {
    return encodeBmp(image, 16, [](LittleEndianWriter& out, QRgb pixel) {
        // Red takes bits 10 to 14, green 5 to 9 and blue 0 to 4; the top bit stays 0, so white is
        // 0x7fff.
        out.u16((to5Bits(qRed(pixel)) << 10) | (to5Bits(qGreen(pixel)) << 5) |
                to5Bits(qBlue(pixel)));
    });
}

QRgb quantize555(QRgb colour) {
    // A channel of 200 becomes 25 in 5 bits and comes back as 200 | 6 = 206.
    return qRgb(from5Bits(to5Bits(qRed(colour))), from5Bits(to5Bits(qGreen(colour))),
                from5Bits(to5Bits(qBlue(colour))));
}

QByteArray encodeWav(std::span<const std::int16_t> samples, int sampleRate) {
    constexpr int kChannels = 1;
    constexpr int kBytesPerSample = 2;
    const auto dataSize = static_cast<std::uint32_t>(samples.size() * kBytesPerSample);

    LittleEndianWriter out;
    out.tag("RIFF");
    // The RIFF size leaves out the tag and itself: 4 bytes for WAVE, 24 for the format chunk and 8
    // for the data chunk header make 36.
    out.u32(36 + dataSize);
    out.tag("WAVE");
    out.tag("fmt ");
    out.u32(16);
    out.u16(1);  // PCM
    out.u16(kChannels);
    out.u32(static_cast<std::uint32_t>(sampleRate));
    out.u32(static_cast<std::uint32_t>(sampleRate * kChannels * kBytesPerSample));
    out.u16(kChannels * kBytesPerSample);
    out.u16(8 * kBytesPerSample);
    out.tag("data");
    out.u32(dataSize);
    for (const std::int16_t sample : samples) {
        out.u16(static_cast<std::uint16_t>(sample));
    }
    return out.bytes();
}

// The palette must hold 16 entries: the info header says that all colours are used, which at 4
// bits means a table of 16.
QByteArray encodeIco4(const QImage& source, const QList<QRgb>& palette) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int width = image.width();
    const int height = image.height();
    const int colourRowSize = paddedRowSize(width, 4);
    const int maskRowSize = paddedRowSize(width, 1);
    const int imageSize = (colourRowSize + maskRowSize) * height;
    const int bitmapSize = kInfoHeaderSize + 4 * static_cast<int>(palette.size()) + imageSize;
    constexpr int kDirectorySize = 6 + 16;

    LittleEndianWriter out;
    out.u16(0);  // reserved
    out.u16(1);  // icon
    out.u16(1);  // one image
    // Only the low byte is kept, so a size of 256 is written as 0, which is how the icon format
    // expresses it.
    out.u8(width);
    out.u8(height);
    out.u8(static_cast<int>(palette.size()));
    out.u8(0);
    out.u16(1);  // planes
    out.u16(4);  // bits per pixel
    out.u32(static_cast<std::uint32_t>(bitmapSize));
    out.u32(kDirectorySize);

    // The bitmap counts the colour image and the mask below it, hence the doubled height.
    writeInfoHeader(out, width, 2 * height, 4, imageSize, 0);
    for (const QRgb colour : palette) {
        out.u8(qBlue(colour));
        out.u8(qGreen(colour));
        out.u8(qRed(colour));
        out.u8(0);
    }
    for (int y = height - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // Each byte holds two pixels, the left one in the high half. Transparent pixels and the
        // column past an odd width take index 0.
        for (int x = 0; x < width; x += 2) {
            auto index = [&](int column) {
                return column < width && qAlpha(line[column]) != 0
                           ? nearestIndex(line[column], palette)
                           : 0;
            };
            out.u8((index(x) << 4) | index(x + 1));
        }
        // At width 20 the pixels fill 10 bytes and the row takes 12, so 2 zeros follow.
        out.zeros(colourRowSize - (width + 1) / 2);
    }
    // The mask has one bit per pixel, leftmost in the highest bit, and 1 means transparent. The
    // loop covers the padded row size, so bits beyond the width are written as 1 and no separate
    // padding is needed.
    for (int y = height - 1; y >= 0; --y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int byte = 0; byte < maskRowSize; ++byte) {
            int bits = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int x = byte * 8 + bit;
                const bool transparent = x >= width || qAlpha(line[x]) == 0;
                bits |= (transparent ? 1 : 0) << (7 - bit);
            }
            out.u8(bits);
        }
    }
    return out.bytes();
}

}  // namespace mediagen
