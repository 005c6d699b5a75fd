/*
 * Provides the shared drawing tools: fonts, text, buttons, decorative shapes, two scalable marks
 * and the step that turns a transparent layer into an opaque picture. One size limit decides both
 * how Fonts::font() sets a font up and how drawText() renders it, so the two have to change
 * together. The shadowed, centred and button texts all end in drawText(). The shape functions save
 * and restore the painter, while plain small text leaves its font and pen set.
 */
#include "Painting.h"

#include <cmath>
#include <numbers>

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>

#include "Encoders.h"

namespace mediagen {

namespace {

// The bold font has complete bitmaps only up to this size; larger text is drawn from the
// outlines, smoothly.
constexpr int kLargestBitmapSize = 12;

// The limit itself still counts as bitmap text: 12 is small, 13 is display size. A font sized in
// points reports a pixel size of -1 and would count as small, so fonts should come from
// Fonts::font().
bool isDisplaySize(const QFont& font) {
    return font.pixelSize() > kLargestBitmapSize;
}

}  // namespace

QFont Fonts::font(int pixelSize, bool bold) const {
    QFont f(m_family);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setStyleStrategy(pixelSize > kLargestBitmapSize ? QFont::PreferAntialias
                                                      : QFont::NoAntialias);
    // Hinting suits the bitmap sizes; display text is drawn as outlines, which hinted advances
    // would space unevenly.
    f.setHintingPreference(pixelSize > kLargestBitmapSize ? QFont::PreferNoHinting
                                                          : QFont::PreferFullHinting);
    // Kerning pairs are made for the outlines; applied to the bitmaps they make letters
    // collide.
    f.setKerning(pixelSize > kLargestBitmapSize);
    return f;
}

QImage canvas(int width, int height, const QColor& fill) {
    // A new QImage has undefined pixels, so the fill is needed even where later drawing covers
    // most of the image.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

void verticalGradient(QPainter& p, const QRectF& r, const QColor& top, const QColor& bottom) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0.0, top);
    g.setColorAt(1.0, bottom);
    p.fillRect(r, g);
}

double textWidth(QPainter& p, const QFont& font, const QString& text) {
    // Measuring against the painter's own device gives widths for the resolution the text is drawn
    // at.
    return QFontMetricsF(font, p.device()).horizontalAdvance(text);
}

// Bold display text becomes an outline path that is both filled and stroked in the same colour.
// The pen is 6.5% of the pixel size: at 20 pixels it is 1.3 wide, and half of it falls outside the
// outline, adding 0.65 on every side. The advances do not change, so textWidth() does not include
// this growth.
void drawText(QPainter& p, const QPointF& baseline, const QString& text, const QFont& font,
              const QColor& colour) {
    if (font.bold() && isDisplaySize(font)) {
        QPainterPath path;
        path.addText(baseline, font, text);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        // Round joins keep the thick pen from growing spikes at sharp letter corners.
        p.setPen(
            QPen(colour, font.pixelSize() * 0.065, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(colour);
        p.drawPath(path);
        p.restore();
        return;
    }
    p.setFont(font);
    p.setPen(colour);
    p.drawText(baseline, text);
}

void drawShadowText(QPainter& p, const QPointF& baseline, const QString& text, const QFont& font,
                    const QColor& colour, const QColor& shadow) {
    // The shadow goes first so that the text covers it where they overlap.
    drawText(p, baseline + QPointF(1, 1), text, font, shadow);
    drawText(p, baseline, text, font, colour);
}

// Centres the box from ascent to descent, not the visible ink, so captions in one font share a
// baseline whatever their letters. With a height of 20, an ascent of 10 and a descent of 3, the
// baseline lies 13.5 below the top and is rounded to 14. Text wider than the rectangle sticks out
// equally on both sides, apart from rounding.
void drawCentredText(QPainter& p, const QRectF& r, const QString& text, const QFont& font,
                     const QColor& colour) {
    const QFontMetricsF metrics(font, p.device());
    const double x = r.left() + (r.width() - metrics.horizontalAdvance(text)) / 2;
    const double y = r.top() + (r.height() + metrics.ascent() - metrics.descent()) / 2;
    // Whole coordinates keep the unsmoothed bitmap letters on the pixel grid.
    drawText(p, QPointF(std::round(x), std::round(y)), text, font, colour);
}

void drawGlossyButton(QPainter& p, const QRectF& r, const QColor& base, const QString& caption,
                      const QFont& font, const QColor& captionColour) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double radius = r.height() / 2.6;
    QLinearGradient body(r.topLeft(), r.bottomLeft());
    body.setColorAt(0.0, base.lighter(135));
    body.setColorAt(0.5, base);
    body.setColorAt(1.0, base.darker(125));
    p.setPen(QPen(base.darker(160), 1.0));
    p.setBrush(body);
    // The half-pixel inset centres the one-pixel border on the outermost pixels; without it, half
    // of the line would fall outside the rectangle.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);

    // The shine ends at mid-height, where the body gradient reaches its base colour, and fades
    // downwards from alpha 150 to 30.
    QRectF shine = r.adjusted(2, 1.5, -2, -r.height() / 2);
    QLinearGradient gloss(shine.topLeft(), shine.bottomLeft());
    gloss.setColorAt(0.0, QColor(255, 255, 255, 150));
    gloss.setColorAt(1.0, QColor(255, 255, 255, 30));
    p.setPen(Qt::NoPen);
    p.setBrush(gloss);
    p.drawRoundedRect(shine, radius - 1.5, radius - 1.5);
    p.restore();

    // The offset copy under the caption makes it look engraved: a translucent white on light
    // bases, a darker shade of the base on the others. Both copies are drawn after restore(), so
    // small captions follow the caller's antialiasing setting.
    const bool lightBase = base.lightness() > 170;
    drawCentredText(p, r.translated(1, 1), caption, font,
                    lightBase ? QColor(255, 255, 255, 160) : base.darker(190));
    drawCentredText(p, r, caption, font, captionColour);
}

// Walks round the centre through twice as many corners as there are points, even ones on the outer
// radius and odd ones on the inner. Five points give ten corners 36 degrees apart. The quarter
// turn subtracted from the angle puts the first tip straight up, as y grows downwards.
void drawStarburst(QPainter& p, const QPointF& centre, double outer, double inner, int points,
                   const QColor& fill, const QColor& edge) {
    QPolygonF star;
    for (int i = 0; i < 2 * points; ++i) {
        const double angle = std::numbers::pi * i / points - std::numbers::pi / 2;
        const double radius = i % 2 == 0 ? outer : inner;
        star << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(centre, outer);
    g.setColorAt(0.0, fill.lighter(125));
    g.setColorAt(1.0, fill);
    p.setPen(QPen(edge, 1.0));
    p.setBrush(g);
    p.drawPolygon(star);
    p.restore();
}

void drawSotoskopMark(QPainter& p, const QRectF& box) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(box.topLeft());
    // From here on everything is in units of a 44 by 50 grid. Pen widths scale as well, so an 88
    // by 100 box doubles the lines too, and a box of other proportions stretches the mark.
    p.scale(box.width() / 44.0, box.height() / 50.0);

    // Handset.
    const QRectF body(4, 2, 24, 44);
    QLinearGradient shell(body.topLeft(), body.topRight());
    shell.setColorAt(0.0, QColor(0x5a, 0x61, 0x6e));
    shell.setColorAt(0.5, QColor(0x2b, 0x2f, 0x38));
    shell.setColorAt(1.0, QColor(0x4a, 0x50, 0x5c));
    p.setPen(QPen(QColor(0x16, 0x18, 0x1d), 1.0));
    p.setBrush(shell);
    p.drawRoundedRect(body, 5, 5);
    QLinearGradient lcd(QPointF(0, 7), QPointF(0, 22));
    lcd.setColorAt(0.0, QColor(0xd4, 0xf0, 0xff));
    lcd.setColorAt(1.0, QColor(0x6c, 0xb8, 0xec));
    p.setPen(Qt::NoPen);
    p.setBrush(lcd);
    p.drawRect(QRectF(7.5, 7, 17, 15));
    p.setBrush(QColor(0xc8, 0xcd, 0xd6));
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col) {
            // The last key ends at x 23.4 and y 43, inside the body, which reaches 28 and 46.
            p.drawRoundedRect(QRectF(8 + col * 5.6, 26 + row * 4.6, 4.2, 3.2), 1, 1);
        }
    }

    // Magnifying glass over the lower right.
    const QPointF lens(29, 30);
    p.setPen(QPen(QColor(0x7a, 0x4a, 0x00), 4.5, Qt::SolidLine, Qt::RoundCap));
    // The handle starts about 9.9 from the lens centre, under the rim that covers 7.5 to 10.5, so
    // it has to be drawn before the lens.
    p.drawLine(lens + QPointF(7, 7), lens + QPointF(13, 16));
    QRadialGradient glass(lens + QPointF(-3, -3), 11);
    // The glass is translucent, which leaves the handset visible through it.
    glass.setColorAt(0.0, QColor(255, 255, 255, 210));
    glass.setColorAt(1.0, QColor(170, 220, 255, 120));
    p.setBrush(glass);
    p.setPen(QPen(QColor(0xf2, 0xb7, 0x05), 3.0));
    p.drawEllipse(lens, 9, 9);
    p.restore();
}

void drawKedrMark(QPainter& p, const QRectF& box) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(box.topLeft());
    // The coordinates below belong to a 48 by 48 grid, pen widths included.
    p.scale(box.width() / 48.0, box.height() / 48.0);

    QRadialGradient badge(QPointF(20, 16), 30);
    badge.setColorAt(0.0, QColor(255, 255, 255));
    badge.setColorAt(1.0, QColor(0xe4, 0xee, 0xdc));
    p.setPen(QPen(QColor(0x2f, 0x5e, 0x1e), 1.5));
    p.setBrush(badge);
    p.drawEllipse(QRectF(1, 1, 46, 46));

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x7a, 0x4b, 0x22));
    p.drawRect(QRectF(21.5, 33, 5, 8));
    const QColor greens[] = {QColor(0x1f, 0x6b, 0x2a), QColor(0x2e, 0x85, 0x35),
                             QColor(0x43, 0xa0, 0x40)};
    // Each tier is 14 high and starts 8 below the one before, so it overlaps it by 6 and is 4
    // wider on each side: the half widths are 8, 12 and 16. The lowest ends at y 36 and hides the
    // top of the trunk, which starts at 33.
    for (int tier = 0; tier < 3; ++tier) {
        const double top = 6 + tier * 8;
        const double half = 8 + tier * 4;
        QPolygonF triangle;
        triangle << QPointF(24, top) << QPointF(24 + half, top + 14)
                 << QPointF(24 - half, top + 14);
        p.setBrush(greens[tier]);
        p.drawPolygon(triangle);
    }
    p.restore();
}

QImage keyOut(const QImage& layer, const QColor& key, bool reduce555) {
    // Unpremultiplied colours are needed here: blend() multiplies by alpha itself, and
    // premultiplied channels would be darkened twice.
    const QImage source = layer.convertToFormat(QImage::Format_ARGB32);
    QImage out(source.size(), QImage::Format_RGB32);
    const QRgb keyRgb = key.rgb();
    const QRgb matte = qRgb(236, 236, 236);
    auto same = [reduce555](QRgb a, QRgb b) {
        return reduce555 ? quantize555(a) == quantize555(b) : (a & 0xffffff) == (b & 0xffffff);
    };
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const QRgb pixel = in[x];
            const int alpha = qAlpha(pixel);
            // The cut lies a little below half coverage: alpha 111 becomes key, 112 stays as drawn
            // colour.
            if (alpha < 112) {
                line[x] = keyRgb;
                continue;
            }
            auto blend = [alpha](int over, int under) {
                // Adding 127 rounds to the nearest value. Black at alpha 128 over the matte gives
                // (0 + 236 * 127 + 127) / 255 = 118.
                return (over * alpha + under * (255 - alpha) + 127) / 255;
            };
            QRgb colour = qRgb(blend(qRed(pixel), qRed(matte)), blend(qGreen(pixel), qGreen(matte)),
                               blend(qBlue(pixel), qBlue(matte)));
            // Tested after blending, since the blend itself can produce the key colour. Flipping
            // 0x08 moves green by 8, one step of a five-bit channel: 0 becomes 8 and 255 becomes
            // 247, so there is no overflow.
            if (same(colour, keyRgb)) {
                colour = qRgb(qRed(colour), qGreen(colour) ^ 0x08, qBlue(colour));
            }
            line[x] = colour;
        }
    }
    return out;
}

}  // namespace mediagen
