#include "Pictures.h"

#include <QImageReader>
#include <QtEndian>
#include <cstring>

#include "MediaResources.h"

namespace {

// Uncompressed 16-bit (5-5-5) and 24-bit pictures, the kinds built into the program, are read
// here a row at a time. The toolkit's reader takes every pixel through its general path: for
// the two pictures the window shows at once that cost more than drawing the rest of it.
// Anything else is left to the toolkit; a null image means "not this kind".
QImage readPlainBitmap(const QByteArray& data) {
    constexpr qsizetype kHeaderSize = 54;
    if (data.size() < kHeaderSize || !data.startsWith("BM")) {
        return {};
    }
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const quint32 pixelsAt = qFromLittleEndian<quint32>(bytes + 10);
    const quint32 infoSize = qFromLittleEndian<quint32>(bytes + 14);
    const qint32 width = qFromLittleEndian<qint32>(bytes + 18);
    const qint32 height = qFromLittleEndian<qint32>(bytes + 22);
    const quint16 planes = qFromLittleEndian<quint16>(bytes + 26);
    const quint16 bits = qFromLittleEndian<quint16>(bytes + 28);
    const quint32 compression = qFromLittleEndian<quint32>(bytes + 30);
    // Bottom-up rows only, as the pictures are stored.
    if (infoSize != 40 || planes != 1 || compression != 0 || (bits != 16 && bits != 24) ||
        width <= 0 || height <= 0 || width > 4096 || height > 4096) {
        return {};
    }
    const qsizetype stride = ((qsizetype(width) * bits + 31) / 32) * 4;
    if (pixelsAt < kHeaderSize || qsizetype(pixelsAt) + stride * height > data.size()) {
        return {};
    }
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) {
        return {};
    }
    for (qint32 y = 0; y < height; ++y) {
        const uchar* in = bytes + pixelsAt + stride * (height - 1 - y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        if (bits == 24) {
            for (qint32 x = 0; x < width; ++x, in += 3) {
                out[x] = qRgb(in[2], in[1], in[0]);
            }
        } else {
            // Five bits a channel, scaled as the toolkit's reader scales them.
            for (qint32 x = 0; x < width; ++x, in += 2) {
                const uint c = in[0] | (in[1] << 8);
                out[x] = qRgb(((c >> 10) & 31) * 8, ((c >> 5) & 31) * 8, (c & 31) * 8);
            }
        }
    }
    return image;
}

}  // namespace

QImage readPicture(const QString& resource, const char* format) {
    if (std::strcmp(format, "BMP") == 0) {
        QImage image = readPlainBitmap(readResource(resource));
        if (!image.isNull()) {
            return image;
        }
    }
    QImageReader reader(resource, format);
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}
