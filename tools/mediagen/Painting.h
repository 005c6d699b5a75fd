#pragma once

#include <utility>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>

namespace mediagen {

// The Tahoma-metric family loaded from the resources, so that the drawings never depend on
// the fonts of the machine that runs the generator.
class Fonts {
  public:
    explicit Fonts(QString family) : m_family(std::move(family)) {}

    // Text up to 12 pixels is drawn without antialiasing, from the bitmaps built into the
    // fonts: crisp pixels, the way such text looked on screens of the time. Larger display
    // text is smooth.
    QFont font(int pixelSize, bool bold) const;

  private:
    QString m_family;
};

// An image of the given size filled with one colour, ready to be painted on.
QImage canvas(int width, int height, const QColor& fill);

void verticalGradient(QPainter& p, const QRectF& r, const QColor& top, const QColor& bottom);

double textWidth(QPainter& p, const QFont& font, const QString& text);

// Text placed by the left end of its baseline. Bold display text is thickened by hand: the
// bold font carries true bold only in its small bitmaps, its outlines are hardly heavier than
// the regular ones.
void drawText(QPainter& p, const QPointF& baseline, const QString& text, const QFont& font,
              const QColor& colour);

// The same with a one-pixel shadow below and to the right.
void drawShadowText(QPainter& p, const QPointF& baseline, const QString& text, const QFont& font,
                    const QColor& colour, const QColor& shadow);

// Text centred in a rectangle.
void drawCentredText(QPainter& p, const QRectF& r, const QString& text, const QFont& font,
                     const QColor& colour);

// A rounded button with a glassy upper half and a caption.
void drawGlossyButton(QPainter& p, const QRectF& r, const QColor& base, const QString& caption,
                      const QFont& font, const QColor& captionColour = Qt::white);

// A star-shaped "sticker" with the given number of points.
void drawStarburst(QPainter& p, const QPointF& centre, double outer, double inner, int points,
                   const QColor& fill, const QColor& edge);

// The program's own mark: a handset under a magnifying glass.
void drawSotoskopMark(QPainter& p, const QRectF& box);

// The maker's mark: a stylised cedar in a round badge.
void drawKedrMark(QPainter& p, const QRectF& box);

// A drawing on a transparent layer turned into an opaque picture whose see-through parts are
// the key colour. Half-covered edge pixels are settled either way and blended over a neutral
// light grey, since the picture has no alpha. No drawn pixel is left equal to the key, also
// after reduction to 5-5-5 when reduce555 is set.
QImage keyOut(const QImage& layer, const QColor& key, bool reduce555);

}  // namespace mediagen
