#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QRgb>

#include "Painting.h"

namespace mediagen {

inline constexpr int kPictureWidth = 140;
inline constexpr int kPictureHeight = 187;

// The see-through colour of both pictures: it fills the background, which the program
// leaves undrawn, and nothing else.
inline const QColor kPictureKey(255, 0, 255);

// The default picture: a candybar phone of the time, facing the viewer. Already keyed.
QImage paintPhone(const Fonts& fonts, bool reduce555);

// The author, drawn as a friendly figure from the chest up. Already keyed.
QImage paintPortrait();

// The sixteen colours of the classic Windows palette, in their usual order.
QList<QRgb> vgaPalette();

// A 32-by-32 pixel handset in the sixteen palette colours, transparent around it.
QImage paintHandsetIcon();

}  // namespace mediagen
