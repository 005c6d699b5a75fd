/*
 * Paints the phone picture, the portrait and the handset icon from fixed coordinates. The phone
 * and the portrait are drawn on a transparent layer, from back to front, and keyOut() then
 * replaces whatever stayed uncovered with the key colour; later shapes hide parts of earlier ones,
 * so the drawing order matters as much as the numbers. The phone's helpers share one painter and
 * leave antialiasing off, so smooth drawing after them has to turn it on again. The icon takes
 * another route, with whole-pixel fills in palette colours and real transparency.
 */
#include "PicturePainting.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

namespace mediagen {

namespace {

QImage transparentLayer() {
    QImage layer(kPictureWidth, kPictureHeight, QImage::Format_ARGB32_Premultiplied);
    // Clearing to zero alpha is what later tells keyOut() which pixels were never painted.
    layer.fill(Qt::transparent);
    return layer;
}

void drawKeypad(QPainter& p, const Fonts& fonts) {
    const QString labels[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "0", "#"};
    const QFont font = fonts.font(9, true);
    for (int i = 0; i < 12; ++i) {
        // The remainder gives the column and the integer quotient the row: index 10, the "0",
        // falls in column 1 and row 3, at x 62 and y 164.5. The 18-pixel step leaves 2 pixels
        // between keys, and the last column ends at 96, in line with the screen bezel.
        const QRectF key(44 + (i % 3) * 18, 127 + (i / 3) * 12.5, 16, 10);
        QLinearGradient g(key.topLeft(), key.bottomLeft());
        g.setColorAt(0.0, QColor(0xf4, 0xf5, 0xf7));
        g.setColorAt(1.0, QColor(0xb4, 0xba, 0xc4));
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x1a, 0x1c, 0x21), 1.0));
        p.setBrush(g);
        p.drawRoundedRect(key, 3, 3);
        // The key shape is smooth, but the 9-pixel caption is bitmap text and is drawn without
        // smoothing.
        p.setRenderHint(QPainter::Antialiasing, false);
        // The extra pixel of height moves the caption half a pixel down before its baseline is
        // rounded.
        drawCentredText(p, key.adjusted(0, 0, 0, 1), labels[i], font, QColor(0x22, 0x26, 0x2e));
    }
}

void drawScreen(QPainter& p, const Fonts& fonts) {
    const QRectF bezel(44, 24, 52, 64);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x0b, 0x0c, 0x0f));
    p.drawRoundedRect(bezel, 3, 3);
    // The visible screen spans x 47 to 93 and y 27 to 85. Everything below is placed relative to
    // it, so a moved bezel takes its contents along.
    const QRectF lcd = bezel.adjusted(3, 3, -3, -3);
    QLinearGradient sky(lcd.topLeft(), lcd.bottomLeft());
    sky.setColorAt(0.0, QColor(0x3b, 0x8e, 0xde));
    sky.setColorAt(0.65, QColor(0x9c, 0xd2, 0xf7));
    sky.setColorAt(1.0, QColor(0x5d, 0xb0, 0x48));
    p.setBrush(sky);
    p.drawRect(lcd);
    // A green hill for wallpaper.
    QPainterPath hill;
    hill.moveTo(lcd.left(), lcd.bottom() - 12);
    // The curve does not reach its control point: halfway across, the hill is 17.5 above the
    // bottom edge, not 24.
    hill.quadTo(lcd.center().x(), lcd.bottom() - 24, lcd.right(), lcd.bottom() - 10);
    hill.lineTo(lcd.bottomRight());
    hill.lineTo(lcd.bottomLeft());
    p.setBrush(QColor(0x4c, 0xa3, 0x3a));
    p.drawPath(hill);
    p.setRenderHint(QPainter::Antialiasing, false);

    // Status line: signal bars and battery.
    for (int i = 0; i < 4; ++i) {
        // Each bar starts 1.5 higher and is 1.5 taller than the one before, so all four stand on
        // the same line, 8.5 below the top of the screen.
        p.fillRect(QRectF(lcd.left() + 2 + i * 3, lcd.top() + 7 - i * 1.5, 2, 1.5 + i * 1.5),
                   Qt::white);
    }
    p.setPen(Qt::white);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(lcd.right() - 10, lcd.top() + 2, 7, 5));
    p.fillRect(QRectF(lcd.right() - 3, lcd.top() + 3, 1, 3), Qt::white);
    p.fillRect(QRectF(lcd.right() - 8, lcd.top() + 4, 4, 2), Qt::white);

    const QRectF clock(lcd.left(), lcd.top() + 12, lcd.width(), 16);
    // At 15 pixels and bold, the clock takes the outline branch of drawText(), which turns
    // smoothing on for itself; the 9-pixel date below stays bitmap text. The darker copy comes
    // first, as a shadow.
    drawCentredText(p, clock.translated(1, 1), QStringLiteral("12:30"), fonts.font(15, true),
                    QColor(0x1c, 0x4f, 0x8a));
    drawCentredText(p, clock, QStringLiteral("12:30"), fonts.font(15, true), Qt::white);
    drawCentredText(p, QRectF(lcd.left(), lcd.top() + 29, lcd.width(), 11),
                    QStringLiteral("14.12.10"), fonts.font(9, false), QColor(0x10, 0x30, 0x60));
    // Soft key captions as bars: words are unreadable at this size.
    p.fillRect(QRectF(lcd.left() + 2, lcd.bottom() - 4, 12, 2), Qt::white);
    p.fillRect(QRectF(lcd.right() - 14, lcd.bottom() - 4, 12, 2), Qt::white);
}

void drawNavigation(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    // Soft keys and call keys either side of the joystick.
    const QColor keyEdge(0x14, 0x16, 0x1a);
    p.setPen(QPen(keyEdge, 1.0));
    p.setBrush(QColor(0xc9, 0xcd, 0xd4));
    // The side keys span x 44 to 61 and 79 to 96, matching the outer edges of the bezel and the
    // keypad.
    p.drawRoundedRect(QRectF(44, 95, 17, 7), 3, 3);
    p.drawRoundedRect(QRectF(79, 95, 17, 7), 3, 3);
    p.setBrush(QColor(0x2f, 0xb3, 0x4a));
    p.drawRoundedRect(QRectF(44, 108, 17, 9), 4, 4);
    p.setBrush(QColor(0xd8, 0x2a, 0x2a));
    p.drawRoundedRect(QRectF(79, 108, 17, 9), 4, 4);
    p.setPen(QPen(Qt::white, 1.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(49, 112.5), QPointF(56, 112.5));
    p.drawLine(QPointF(84, 112.5), QPointF(91, 112.5));

    // The joystick comes after the side keys because its ring, from x 59.5 to 80.5, overlaps their
    // inner ends.
    const QPointF centre(70, 106);
    QRadialGradient ring(centre - QPointF(3, 3), 13);
    ring.setColorAt(0.0, QColor(0xf2, 0xf4, 0xf7));
    ring.setColorAt(1.0, QColor(0x8c, 0x93, 0x9e));
    p.setPen(QPen(keyEdge, 1.0));
    p.setBrush(ring);
    p.drawEllipse(centre, 10.5, 10.5);
    p.setBrush(QColor(0x3a, 0x3f, 0x48));
    p.drawEllipse(centre, 4.5, 4.5);
    p.setRenderHint(QPainter::Antialiasing, false);
}

}  // namespace

// Everything is arranged around the middle line at x 70, the centre of the body. The flag is only
// passed on to keyOut() and does not alter the drawing.
QImage paintPhone(const Fonts& fonts, bool reduce555) {
    QImage layer = transparentLayer();
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing);

    const QRectF body(35, 6, 70, 176);
    QLinearGradient shell(body.topLeft(), body.topRight());
    shell.setColorAt(0.0, QColor(0x6a, 0x71, 0x7c));
    shell.setColorAt(0.18, QColor(0x3a, 0x3f, 0x48));
    shell.setColorAt(0.75, QColor(0x22, 0x25, 0x2b));
    shell.setColorAt(1.0, QColor(0x50, 0x56, 0x61));
    p.setPen(QPen(QColor(0xa8, 0xae, 0xb8), 2.0));
    p.setBrush(shell);
    p.drawRoundedRect(body, 15, 15);

    // Glossy sheen down the left edge of the front.
    QLinearGradient sheen(QPointF(40, 0), QPointF(60, 0));
    // The sheen has faded to nothing at x 60, exactly where its rectangle ends, so its right side
    // shows no edge.
    sheen.setColorAt(0.0, QColor(255, 255, 255, 60));
    sheen.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sheen);
    p.drawRoundedRect(QRectF(38, 10, 22, 168), 12, 12);

    // Earpiece and the maker's badge above the screen.
    p.setBrush(QColor(0x10, 0x11, 0x14));
    p.drawRoundedRect(QRectF(58, 13, 24, 3.5), 1.5, 1.5);
    p.setRenderHint(QPainter::Antialiasing, false);

    drawScreen(p, fonts);
    drawNavigation(p);
    drawKeypad(p, fonts);

    // Microphone hole.
    p.setRenderHint(QPainter::Antialiasing);
    // No pen is set here, so the hole is edged with the one left by the last keypad caption;
    // reordering the calls above can change that.
    p.setBrush(QColor(0x0c, 0x0d, 0x10));
    p.drawEllipse(QPointF(70, 178), 1.5, 1.5);
    // Painting has to be finished before the layer's pixels are read.
    p.end();
    return keyOut(layer, kPictureKey, reduce555);
}

// The figure is built around the line x 70. The last argument of keyOut() is false, so colours are
// compared with the key at full precision.
QImage paintPortrait() {
    QImage layer = transparentLayer();
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor skin(0xf1, 0xc6, 0xa3);
    const QColor skinShade(0xdb, 0xa6, 0x83);
    const QColor hair(0x5a, 0x3a, 0x22);
    const QColor outline(0x4a, 0x30, 0x22);

    // Shoulders in a sweater, a shirt collar at the neck.
    QPainterPath torso;
    // The left and right halves mirror each other: 12 pairs with 128 and 56 with 84. Closing the
    // path draws the straight lower edge.
    torso.moveTo(12, 187);
    torso.cubicTo(12, 158, 28, 146, 56, 140);
    torso.lineTo(84, 140);
    torso.cubicTo(112, 146, 128, 158, 128, 187);
    torso.closeSubpath();
    QLinearGradient wool(QPointF(0, 140), QPointF(0, 187));
    wool.setColorAt(0.0, QColor(0x35, 0x5c, 0x96));
    wool.setColorAt(1.0, QColor(0x1f, 0x3b, 0x66));
    p.setPen(QPen(QColor(0x16, 0x2a, 0x4a), 1.2));
    p.setBrush(wool);
    p.drawPath(torso);

    p.setPen(Qt::NoPen);
    p.setBrush(skinShade);
    // The neck starts at y 114 so that the face, which reaches down to 124, covers its upper end
    // without a gap; the collar then overlaps its lower sides.
    p.drawRect(QRectF(59, 114, 22, 32));
    QPolygonF collarLeft, collarRight;
    collarLeft << QPointF(56, 139) << QPointF(70, 152) << QPointF(62, 158) << QPointF(50, 142);
    collarRight << QPointF(84, 139) << QPointF(70, 152) << QPointF(78, 158) << QPointF(90, 142);
    p.setPen(QPen(QColor(0xa0, 0xa8, 0xb4), 1.0));
    p.setBrush(QColor(0xf6, 0xf7, 0xf9));
    p.drawPolygon(collarLeft);
    p.drawPolygon(collarRight);

    // Ears, then the face over them.
    p.setPen(QPen(outline, 1.0));
    p.setBrush(skin);
    // The ears are centred on the side edges of the face, at 37 and 103, so the face drawn next
    // hides roughly their inner halves.
    p.drawEllipse(QPointF(37, 84), 6, 10);
    p.drawEllipse(QPointF(103, 84), 6, 10);
    // The gradient's centre lies up and left of the face's own centre, which makes the light seem
    // to come from there.
    QRadialGradient face(QPointF(62, 72), 50);
    face.setColorAt(0.0, skin.lighter(106));
    face.setColorAt(1.0, skin.darker(104));
    p.setBrush(face);
    p.drawEllipse(QPointF(70, 82), 33, 42);

    // Short hair with a side parting.
    QPainterPath hairline;
    // The first two curves trace the outer contour from one temple over the crown to the other,
    // and the last three come back across the forehead as the fringe. The crown is at y 34, above
    // the top of the face at 40, so no skin shows over the hair.
    hairline.moveTo(36, 84);
    hairline.cubicTo(30, 50, 44, 34, 70, 34);
    hairline.cubicTo(98, 34, 110, 52, 104, 84);
    hairline.cubicTo(102, 70, 99, 62, 94, 58);
    hairline.cubicTo(80, 62, 62, 58, 52, 50);
    hairline.cubicTo(48, 58, 42, 66, 36, 84);
    hairline.closeSubpath();
    p.setPen(QPen(hair.darker(130), 1.0));
    p.setBrush(hair);
    p.drawPath(hairline);

    // Eyebrows, eyes, glasses.
    p.setPen(QPen(hair, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(49, 71), QPointF(62, 69));
    p.drawLine(QPointF(78, 69), QPointF(91, 71));
    p.setPen(Qt::NoPen);
    // White, iris and pupil are stacked from large to small. Both irises are shifted by the same
    // half pixel, which keeps the gaze parallel.
    for (const double x : {56.0, 84.0}) {
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(x, 81), 5, 3.5);
        p.setBrush(QColor(0x3b, 0x5a, 0x2e));
        p.drawEllipse(QPointF(x + 0.5, 81), 2.6, 2.6);
        p.setBrush(QColor(0x10, 0x10, 0x10));
        p.drawEllipse(QPointF(x + 0.5, 81), 1.2, 1.2);
    }
    p.setPen(QPen(QColor(0x2a, 0x2a, 0x30), 1.6));
    p.setBrush(QColor(255, 255, 255, 40));
    // The lenses are centred on the eyes, at x 56 and 84 and y 81. Their faint white fill is
    // translucent, so they can be drawn over the finished eyes.
    p.drawRoundedRect(QRectF(45, 73, 22, 16), 5, 5);
    p.drawRoundedRect(QRectF(73, 73, 22, 16), 5, 5);
    p.drawLine(QPointF(67, 79), QPointF(73, 79));
    p.drawLine(QPointF(45, 79), QPointF(38, 77));
    p.drawLine(QPointF(95, 79), QPointF(102, 77));

    // Nose and a smile.
    p.setBrush(Qt::NoBrush);
    // With no brush the open nose and smile paths are only stroked; drawPath() would otherwise
    // fill them with the tint of the lenses.
    p.setPen(QPen(skinShade.darker(115), 1.6, Qt::SolidLine, Qt::RoundCap));
    QPainterPath nose;
    nose.moveTo(71, 86);
    nose.cubicTo(73, 94, 75, 97, 70, 99);
    p.drawPath(nose);
    p.setPen(QPen(QColor(0xa8, 0x44, 0x4c), 2.2, Qt::SolidLine, Qt::RoundCap));
    QPainterPath smile;
    smile.moveTo(58, 106);
    smile.quadTo(70, 115, 82, 106);
    p.drawPath(smile);
    p.end();
    return keyOut(layer, kPictureKey, false);
}

// The order is part of the contract: paintHandsetIcon() picks its colours by index, so a reordered
// entry would recolour the icon.
QList<QRgb> vgaPalette() {
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

QImage paintHandsetIcon() {
    // Drawn pixel by pixel in palette colours, so nothing is lost to the sixteen colours.
    const QList<QRgb> palette = vgaPalette();
    const QColor black = palette[0];
    const QColor navy = palette[4];
    const QColor teal = palette[6];
    const QColor silver = palette[7];
    const QColor grey = palette[8];
    const QColor lime = palette[10];
    const QColor red = palette[9];
    const QColor aqua = palette[14];
    const QColor white = palette[15];

    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    // Whole coordinates and no antialiasing mean that each pixel is either an exact palette colour
    // or fully transparent, with no mixed edge colours.
    auto fill = [&p](int x, int y, int w, int h, const QColor& c) { p.fillRect(x, y, w, h, c); };

    fill(20, 1, 3, 5, black);  // antenna
    fill(21, 2, 1, 3, grey);
    // The horizontal lines cover x 10 to 23 and the vertical ones y 7 to 29, so the four corner
    // pixels stay transparent and the shape looks rounded. The shell fills exactly the space
    // between them.
    fill(10, 6, 14, 1, black);  // outline with the corners left out
    fill(10, 30, 14, 1, black);
    fill(9, 7, 1, 23, black);
    fill(24, 7, 1, 23, black);
    fill(10, 7, 14, 23, grey);  // shell with a lit left edge
    fill(10, 7, 1, 23, silver);

    fill(12, 9, 10, 9, black);  // screen
    // One pixel smaller on each side than the black area before it, which leaves a thin frame.
    fill(13, 10, 8, 7, aqua);
    fill(13, 15, 8, 2, teal);
    fill(14, 11, 3, 1, navy);
    fill(14, 13, 5, 1, navy);

    fill(13, 19, 2, 2, lime);  // call keys and joystick
    fill(19, 19, 2, 2, red);
    fill(16, 19, 2, 2, white);

    for (int row = 0; row < 4; ++row) {  // keypad
        for (int col = 0; col < 3; ++col) {
            // Keys are 2 wide at steps of 3 and 1 high at steps of 2, so one pixel of grey
            // separates them in both directions.
            fill(13 + col * 3, 22 + row * 2, 2, 1, white);
        }
    }
    return icon;
}

}  // namespace mediagen
