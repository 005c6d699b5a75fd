#pragma once

#include <cstdint>
#include <span>

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRgb>

namespace mediagen {

// Writers for the plain Windows file formats the program embeds. Qt's own writers choose
// bit depths and header variants themselves; these produce exactly the layout asked for.

// Uncompressed bottom-up BMP, 24 bits per pixel.
QByteArray encodeBmp24(const QImage& image);

// Uncompressed bottom-up BMP, 16 bits per pixel, 5 bits each for red, green and blue.
QByteArray encodeBmp16(const QImage& image);

// The 16-bit 5-5-5 colour that a pixel becomes in encodeBmp16, widened back to 8 bits.
QRgb quantize555(QRgb colour);

// PCM WAVE, one channel, 16 bits per sample.
QByteArray encodeWav(std::span<const std::int16_t> samples, int sampleRate);

// An icon file with one 4-bit image using the 16 colours of palette. Pixels with alpha 0 are
// transparent; every other pixel takes the nearest palette colour.
QByteArray encodeIco4(const QImage& image, const QList<QRgb>& palette);

}  // namespace mediagen
