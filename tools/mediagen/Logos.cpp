/*
 * Paints a set of small logos from a table of designs, each with its own size, texts, two colours
 * and emblem. For each entry a white canvas is made, its proportions decide whether the emblem
 * goes above or beside the text, and the emblem and wordmark are then drawn into separate
 * rectangles. Emblem shapes are given as fractions of the square they fill, so they scale with the
 * logo. The wordmark is fitted by measuring: the subtitle font is settled first, then the title
 * font is chosen with the subtitle's height taken into account.
 */
#include "Logos.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QFontMetricsF>
#include <QPainterPath>
#include <QPolygonF>
#include <QStringList>

namespace mediagen {

namespace {

// The switch in drawEmblem has no default branch, so a value added here draws nothing until it
// gets a case there.
enum class Emblem {
    Letter,     // a letter in a disc
    Hexagon,    // a letter in a hexagon
    Pennant,    // a flag on a pole
    Waves,      // three wavy lines
    Signal,     // a mast point sending out arcs
    Diamond,    // nested diamonds
    Star,       // a five-pointed star
    Mountains,  // two peaks
    Sunrise,    // a half sun with rays over a horizon
    Squares,    // a two-by-two checker
    Rings,      // two interlocking rings
    Bars,       // rising signal bars
    Delta,      // an open triangle
};

// Texts are UTF-8 and are decoded when drawn. Colours are plain 0xrrggbb values with no alpha;
// QColor::fromRgb ignores the alpha byte, so they still come out opaque.
struct LogoDesign {
    int width;
    int height;
    const char* title;
    const char* subtitle;  // may hold a line break; empty for none
    QRgb ink;
    QRgb accent;
    Emblem emblem;
    const char* letter;  // for the lettered emblems
};

// clang-format off
constexpr LogoDesign kLogos[] = {
    {113, 89, "ВымпелКом", "Вымпел-Коммуникации", 0x1a1a1a, 0xf5c400, Emblem::Pennant, ""},
    {152, 95, "МТС", "Мобильные ТелеСистемы", 0xd6001c, 0x8a0012, Emblem::Bars, ""},
    {174, 49, "МегаФон", "", 0x00985f, 0x731982, Emblem::Rings, ""},
    {178, 34, "ЦентрТелеком", "", 0x1b4f9c, 0xe30613, Emblem::Diamond, ""},
    {178, 56, "АКОС", "сотовая связь", 0x004a99, 0xff8c00, Emblem::Signal, ""},
    {178, 40, "Байкалвестком", "", 0x0068b3, 0x36b0e8, Emblem::Waves, ""},
    {178, 96, "Теле2", "региональные\nоператоры GSM", 0x111111, 0x4d4d4d, Emblem::Hexagon, "2"},
    {133, 96, "Волгоград GSM", "сотовая связь", 0xb3121b, 0x1d5fa8, Emblem::Star, ""},
    {84, 55, "Дельта", "Телеком", 0x003f87, 0x00a3e0, Emblem::Delta, ""},
    {178, 38, "Енисейтелеком", "", 0x00529b, 0x00a0e3, Emblem::Signal, ""},
    {178, 125, "Кодотел", "сотовая связь", 0x2a2a8a, 0xe2001a, Emblem::Letter, "К"},
    {165, 84, "НСС", "Нижегородская\nСотовая Связь", 0x005bab, 0xf39200, Emblem::Rings, ""},
    {138, 38, "Оренбург GSM", "", 0x0a7d3e, 0xf2b600, Emblem::Sunrise, ""},
    {133, 127, "Пенза-GSM", "сотовая связь", 0x6b2c91, 0xf08a00, Emblem::Diamond, ""},
    {178, 60, "Екатеринбург-2000", "сотовая связь", 0xc4161c, 0x333333, Emblem::Letter, "Е"},
    {178, 53, "Уралсвязьинформ", "", 0x004b8d, 0x6cb33f, Emblem::Mountains, ""},
    {178, 47, "ССБ", "Сотовая Связь\nБашкортостана", 0x00843d, 0x0072bc, Emblem::Hexagon, "Б"},
    {151, 49, "СМАРТС", "", 0x1a3d8f, 0xe30613, Emblem::Squares, ""},
    {124, 86, "Сибирьтелеком", "", 0x1c5aa6, 0x8cc63f, Emblem::Star, ""},
    {178, 31, "Северо-Западный Телеком", "", 0x003f87, 0x00a3e0, Emblem::Star, ""},
    {178, 51, "НТК", "Новая Телефонная\nКомпания", 0xe2001a, 0x7a7a7a, Emblem::Signal, ""},
    {178, 51, "МТТ", "Межрегиональный\nТранзитТелеком", 0x0a4a8c, 0xef7d00, Emblem::Diamond, ""},
    {178, 63, "Дальсвязь", "Дальний Восток", 0x005a9c, 0xe30613, Emblem::Sunrise, ""},
    {178, 34, "ВолгаТелеком", "", 0x0065b3, 0x00a6e2, Emblem::Waves, ""},
    {178, 88, "Алтайсвязь", "сотовая связь", 0x00703c, 0x3b8fd9, Emblem::Mountains, ""},
    {150, 127, "Ярославль-GSM", "сотовая связь", 0xd2001f, 0x1b1b1b, Emblem::Hexagon, "Я"},
    {109, 103, "Ульяновск GSM", "", 0x1a5fb4, 0xe8a000, Emblem::Letter, "У"},
    {178, 114, "СТелС", "сотовая связь", 0x0b3b8c, 0x00a1e4, Emblem::Signal, ""},
    {178, 62, "ТСРС", "Тульская Сотовая\nРадиотелефонная Связь", 0x7a1f1f, 0xc8a400, Emblem::Squares, ""},
    {178, 30, "СТК GSM", "Кузбасс", 0x1f3f7f, 0xd4a017, Emblem::Bars, ""},
    {178, 89, "Сотел-Пенза", "сотовая связь", 0x0074bc, 0xef4123, Emblem::Rings, ""},
};
// clang-format on

QPointF polar(const QPointF& centre, double radius, double angle) {
    // The y axis points down, so growing angles turn clockwise on screen and -pi / 2 points
    // straight up. QPainter's own arc and pie angles run the other way.
    return centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
}

// The letter is sized at 0.62 of the rectangle's height and moved down one pixel. It is white, so
// the filled shape must be painted before it.
void drawLetter(QPainter& p, const QRectF& r, const QString& letter, const Fonts& fonts) {
    drawCentredText(p, r.adjusted(0, 1, 0, 1), letter,
                    fonts.font(static_cast<int>(r.height() * 0.62), true), Qt::white);
}

// The rectangle is expected to be square, because its width s is the unit for both directions. The
// painter's state is saved and restored, so pens, brushes and antialiasing set here don't carry
// over to the wordmark.
void drawEmblem(QPainter& p, const LogoDesign& design, const QRectF& r, const Fonts& fonts) {
    const QColor ink = QColor::fromRgb(design.ink);
    const QColor accent = QColor::fromRgb(design.accent);
    const QPointF c = r.center();
    const double s = r.width();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Filled shapes get no outline by default; the cases that need a stroke set their own pen.
    p.setPen(Qt::NoPen);
    switch (design.emblem) {
        case Emblem::Letter: {
            // The gradient's centre lies up and to the left of the disc's centre, which makes the
            // lighter ink look like a highlight.
            QRadialGradient g(c - QPointF(s * 0.15, s * 0.15), s * 0.6);
            g.setColorAt(0.0, ink.lighter(140));
            g.setColorAt(1.0, ink);
            p.setBrush(g);
            p.drawEllipse(r.adjusted(1, 1, -1, -1));
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(accent, std::max(1.5, s * 0.06)));
            // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
            // From 200 degrees over 140 the arc ends at 340, so it runs along the bottom of the
            // disc.
            p.drawArc(r.adjusted(s * 0.12, s * 0.12, -s * 0.12, -s * 0.12), 200 * 16, 140 * 16);
            drawLetter(p, r, QString::fromUtf8(design.letter), fonts);
            break;
        }
        case Emblem::Hexagon: {
            QPolygonF hex;
            for (int i = 0; i < 6; ++i) {
                // The extra 30 degrees puts corners at the top and bottom and leaves the left and
                // right sides upright.
                hex << polar(c, s * 0.48, std::numbers::pi / 3 * i + std::numbers::pi / 6);
            }
            p.setBrush(ink);
            p.drawPolygon(hex);
            p.setBrush(accent);
            p.drawRect(QRectF(c.x() - s * 0.3, c.y() + s * 0.26, s * 0.6, s * 0.05));
            // The letter is raised by 0.06 of the width to make room for the accent bar under it.
            drawLetter(p, r.adjusted(0, -s * 0.06, 0, -s * 0.06), QString::fromUtf8(design.letter),
                       fonts);
            break;
        }
        case Emblem::Pennant: {
            const double pole = r.left() + s * 0.22;
            p.setPen(QPen(ink, std::max(1.5, s * 0.07), Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(pole, r.top() + s * 0.06), QPointF(pole, r.bottom() - s * 0.04));
            QPolygonF flag;
            flag << QPointF(pole + s * 0.04, r.top() + s * 0.08)
                 << QPointF(r.right() - s * 0.02, r.top() + s * 0.3)
                 << QPointF(pole + s * 0.04, r.top() + s * 0.56);
            // The thick round-capped pen of the pole is replaced by a thin one, so the flag keeps
            // sharp corners.
            p.setPen(QPen(ink, 1.0));
            p.setBrush(accent);
            p.drawPolygon(flag);
            break;
        }
        case Emblem::Waves:
        case Emblem::Rings:
        case Emblem::Signal: {
            // The ring centres are 0.3 s apart and each radius is 0.27 s, so the rings overlap. No
            // brush is set, which keeps them hollow on paintLogo's fresh painter; the accent ring
            // lies on top at both crossings.
            if (design.emblem == Emblem::Rings) {
                const double radius = s * 0.27;
                p.setPen(QPen(ink, s * 0.1));
                p.drawEllipse(c - QPointF(s * 0.15, 0), radius, radius);
                p.setPen(QPen(accent, s * 0.1));
                p.drawEllipse(c + QPointF(s * 0.15, 0), radius, radius);
            } else if (design.emblem == Emblem::Waves) {
                for (int i = 0; i < 3; ++i) {
                    QPainterPath wave;
                    const double y = r.top() + s * (0.3 + 0.2 * i);
                    wave.moveTo(r.left() + s * 0.06, y);
                    // Each pass adds one full period 0.44 s wide, a crest and then a trough, so
                    // two passes run from 0.06 s to 0.94 s. The second pass starts where the first
                    // ended, which keeps the path unbroken.
                    for (int k = 0; k < 2; ++k) {
                        const double x = r.left() + s * (0.06 + 0.44 * k);
                        wave.cubicTo(x + s * 0.11, y - s * 0.13, x + s * 0.22, y - s * 0.13,
                                     x + s * 0.22, y);
                        wave.cubicTo(x + s * 0.22, y + s * 0.13, x + s * 0.33, y + s * 0.13,
                                     x + s * 0.44, y);
                    }
                    p.setPen(QPen(i == 1 ? accent : ink, s * 0.08, Qt::SolidLine, Qt::RoundCap));
                    p.drawPath(wave);
                }
            } else {
                const QPointF origin(r.left() + s * 0.2, r.bottom() - s * 0.2);
                p.setBrush(ink);
                p.drawEllipse(origin, s * 0.1, s * 0.1);
                p.setBrush(Qt::NoBrush);
                // The radii are 0.32, 0.54 and 0.76 of the width. Each arc spans 5 to 85 degrees,
                // opening up and to the right from the dot in the lower left corner, and the
                // middle one takes the accent colour.
                for (int i = 1; i <= 3; ++i) {
                    const double radius = s * (0.1 + 0.22 * i);
                    p.setPen(QPen(i == 2 ? accent : ink, s * 0.09, Qt::SolidLine, Qt::FlatCap));
                    p.drawArc(
                        QRectF(origin.x() - radius, origin.y() - radius, 2 * radius, 2 * radius),
                        5 * 16, 80 * 16);
                }
            }
            break;
        }
        case Emblem::Diamond: {
            auto diamond = [&](double half) {
                QPolygonF d;
                d << c + QPointF(0, -half) << c + QPointF(half, 0) << c + QPointF(0, half)
                  << c + QPointF(-half, 0);
                return d;
            };
            // The diamonds are painted from largest to smallest, each covering the middle of the
            // one before; the white one leaves a ring of ink around the accent core.
            p.setBrush(ink);
            p.drawPolygon(diamond(s * 0.48));
            p.setBrush(Qt::white);
            p.drawPolygon(diamond(s * 0.32));
            p.setBrush(accent);
            p.drawPolygon(diamond(s * 0.2));
            break;
        }
        case Emblem::Star: {
            QPolygonF star;
            // Ten corners 36 degrees apart alternate between the outer and inner radius, starting
            // with a tip straight up. The tip reaches 0.48 s above the centre but the lower points
            // only about 0.39 s below it, so the centre is moved down by 0.04 s to balance the
            // star.
            for (int i = 0; i < 10; ++i) {
                const double radius = i % 2 == 0 ? s * 0.48 : s * 0.2;
                star << polar(c + QPointF(0, s * 0.04), radius,
                              std::numbers::pi / 5 * i - std::numbers::pi / 2);
            }
            p.setPen(QPen(ink, std::max(1.0, s * 0.04)));
            p.setBrush(accent);
            p.drawPolygon(star);
            break;
        }
        case Emblem::Mountains: {
            QPolygonF back, front, snow;
            back << QPointF(r.left() + s * 0.3, r.bottom() - s * 0.12)
                 << QPointF(r.left() + s * 0.66, r.top() + s * 0.2)
                 << QPointF(r.right(), r.bottom() - s * 0.12);
            front << QPointF(r.left(), r.bottom() - s * 0.12)
                  << QPointF(r.left() + s * 0.36, r.top() + s * 0.34)
                  << QPointF(r.left() + s * 0.76, r.bottom() - s * 0.12);
            snow << QPointF(r.left() + s * 0.66, r.top() + s * 0.2)
                 << QPointF(r.left() + s * 0.76, r.top() + s * 0.33)
                 << QPointF(r.left() + s * 0.56, r.top() + s * 0.33);
            // Order matters here: the snow covers the top of the back peak and the front peak then
            // overlaps both. The snow triangle is slightly wider than the peak at its base, which
            // doesn't show because the canvas is white too.
            p.setBrush(accent);
            p.drawPolygon(back);
            p.setBrush(Qt::white);
            p.drawPolygon(snow);
            p.setBrush(ink);
            p.drawPolygon(front);
            p.fillRect(QRectF(r.left(), r.bottom() - s * 0.1, s, s * 0.06), ink);
            break;
        }
        case Emblem::Sunrise: {
            const QPointF centre(c.x(), r.top() + s * 0.66);
            p.setPen(QPen(accent, std::max(1.2, s * 0.05), Qt::SolidLine, Qt::RoundCap));
            // Seven rays 30 degrees apart go from left over the top to right. They start at 0.3 s,
            // outside the sun's radius of 0.24 s, which leaves a gap.
            for (int i = 0; i < 7; ++i) {
                const double angle = std::numbers::pi + std::numbers::pi / 6 * i;
                p.drawLine(polar(centre, s * 0.3, angle), polar(centre, s * 0.46, angle));
            }
            // Without this the half sun would be outlined with the pen of the rays.
            p.setPen(Qt::NoPen);
            p.setBrush(accent);
            p.drawPie(QRectF(centre.x() - s * 0.24, centre.y() - s * 0.24, s * 0.48, s * 0.48), 0,
                      180 * 16);
            p.fillRect(QRectF(r.left(), centre.y() + s * 0.02, s, s * 0.08), ink);
            p.fillRect(QRectF(r.left() + s * 0.15, centre.y() + s * 0.16, s * 0.7, s * 0.06), ink);
            break;
        }
        case Emblem::Squares: {
            const double cell = s * 0.42;
            const double gap = s * 0.06;
            for (int i = 0; i < 4; ++i) {
                // i % 2 gives the column and i / 2 the row, so 0 and 3 lie on one diagonal and
                // share the ink colour.
                const QRectF square(r.left() + (i % 2) * (cell + gap) + s * 0.02,
                                    r.top() + (i / 2) * (cell + gap) + s * 0.02, cell, cell);
                p.setBrush(i == 0 || i == 3 ? ink : accent);
                p.drawRoundedRect(square, s * 0.06, s * 0.06);
            }
            break;
        }
        case Emblem::Bars: {
            const double bar = s * 0.17;
            for (int i = 0; i < 4; ++i) {
                // The heights are 0.3, 0.52, 0.74 and 0.96 of the width. With the base 0.04 above
                // the bottom edge, the last bar just reaches the top of the rectangle.
                const double height = s * (0.3 + 0.22 * i);
                p.setBrush(i == 3 ? accent : ink);
                p.drawRect(QRectF(r.left() + s * 0.04 + i * (bar + s * 0.07),
                                  r.bottom() - s * 0.04 - height, bar, height));
            }
            break;
        }
        case Emblem::Delta: {
            QPolygonF outer;
            outer << QPointF(c.x(), r.top() + s * 0.06)
                  << QPointF(r.right() - s * 0.04, r.bottom() - s * 0.08)
                  << QPointF(r.left() + s * 0.04, r.bottom() - s * 0.08);
            // The mitre join keeps the corners of the thick outline pointed.
            p.setPen(QPen(ink, s * 0.12, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPolygon(outer);
            p.setPen(Qt::NoPen);
            p.setBrush(accent);
            p.drawEllipse(QPointF(c.x(), r.top() + s * 0.62), s * 0.1, s * 0.1);
            break;
        }
    }
    p.restore();
}

// An empty list counts as fitting, so a logo without a subtitle gets its starting subtitle size at
// once.
bool fitsWidth(QPainter& p, const QFont& font, const QStringList& lines, double width) {
    // Thickened display text spreads by its pen on both sides.
    const double spread = font.bold() ? font.pixelSize() * 0.07 : 0.0;
    for (const QString& line : lines) {
        if (textWidth(p, font, line) + spread > width) {
            return false;
        }
    }
    return true;
}

// The largest font, from start down, at which every line fits the width. Bold text that
// would have to go below 11 pixels, where it turns blotchy, is set regular instead.
QFont fittedFont(QPainter& p, const Fonts& fonts, const QStringList& lines, int start, double width,
                 bool bold) {
    constexpr int kSmallestBold = 11;
    constexpr int kSmallest = 8;
    // A bold start of 14 tries bold 14, 13, 12 and 11, then regular 11, and after that regular 10,
    // 9 and 8.
    for (int size = start; size >= kSmallest; --size) {
        const bool boldHere = bold && size >= kSmallestBold;
        if (bold && !boldHere && size == kSmallestBold - 1) {
            // Try the regular weight at the bold floor before making it any smaller.
            const QFont regular = fonts.font(kSmallestBold, false);
            if (fitsWidth(p, regular, lines, width)) {
                return regular;
            }
        }
        const QFont font = fonts.font(size, boldHere);
        if (fitsWidth(p, font, lines, width)) {
            return font;
        }
    }
    // Reached when no size fits or start is below the smallest size; the lines may then be wider
    // than the given width.
    return fonts.font(kSmallest, false);
}

// The title counts from its capital letters down, the subtitle lines in full.
double titleGap(const QFontMetricsF& title) {
    // A capital height of 20 gives a gap of 4 pixels; below 10 the minimum of 2 applies.
    return std::max(2.0, title.capHeight() * 0.2);
}

// The space above the title's capitals and below its baseline is not counted. Changes to the
// vertical steps in drawWordmark need to be reflected here, because this height is used both to
// choose the title size and to centre the block.
double blockHeight(const QFontMetricsF& title, const QFontMetricsF& sub, qsizetype subLines) {
    if (subLines == 0) {
        return title.capHeight();
    }
    return title.capHeight() + titleGap(title) + sub.height() * static_cast<double>(subLines);
}

// Draws the title and subtitle as one block, each line aligned to the given edge, and
// centred vertically in the area.
void drawWordmark(QPainter& p, const LogoDesign& design, const QRectF& area, Qt::Alignment align,
                  const Fonts& fonts) {
    const QString title = QString::fromUtf8(design.title);
    // Skipping empty parts turns an empty subtitle into an empty list rather than one blank line,
    // and the tests for a missing subtitle depend on that.
    const QStringList subLines = QString::fromUtf8(design.subtitle).split('\n', Qt::SkipEmptyParts);

    // The subtitle starts at a fifth of the area's height, kept between 9 and 12 pixels: a height
    // of 50 gives 10, while 100 would give 20 and is held to 12. It comes before the title because
    // the title's size depends on the subtitle's height.
    const QFont subFont =
        fittedFont(p, fonts, subLines, std::clamp(static_cast<int>(area.height() * 0.2), 9, 12),
                   area.width(), false);
    const QFontMetricsF subMetrics(subFont, p.device());

    // A title on its own may start at 0.9 of the area's height, one with a subtitle at 0.6, and
    // neither above 48. An area 30 pixels high without a subtitle starts at 27.
    int start = std::min(48, static_cast<int>(area.height() * (subLines.isEmpty() ? 0.9 : 0.6)));
    QFont titleFont = fittedFont(p, fonts, {title}, start, area.width(), true);
    while (titleFont.pixelSize() > 9 && blockHeight(QFontMetricsF(titleFont, p.device()),
                                                    subMetrics, subLines.size()) > area.height()) {
        start = titleFont.pixelSize() - 1;
        titleFont = fittedFont(p, fonts, {title}, start, area.width(), true);
    }
    const QFontMetricsF titleMetrics(titleFont, p.device());
    double y =
        area.top() + (area.height() - blockHeight(titleMetrics, subMetrics, subLines.size())) / 2;

    auto xFor = [&](const QFontMetricsF& m, const QString& line) {
        if (align & Qt::AlignHCenter) {
            return area.left() + (area.width() - m.horizontalAdvance(line)) / 2;
        }
        return area.left();
    };
    const QColor ink = QColor::fromRgb(design.ink);
    // y now moves from the top of the block to the title's baseline. Text is placed by its
    // baseline, and rounding both coordinates puts it on whole pixels.
    y += titleMetrics.capHeight();
    drawText(p, QPointF(std::round(xFor(titleMetrics, title)), std::round(y)), title, titleFont,
             ink);
    // The gap is meant to run from the title's baseline to the tops of the subtitle's capitals.
    // The loop adds the full ascent before drawing, so the part of it above the capitals is taken
    // off here for the first line.
    y += titleGap(titleMetrics) - subMetrics.ascent() + subMetrics.capHeight();
    for (const QString& line : subLines) {
        y += subMetrics.ascent();
        drawText(p, QPointF(std::round(xFor(subMetrics, line)), std::round(y)), line, subFont,
                 QColor(0x55, 0x55, 0x55));
        y += subMetrics.descent();
    }
}

// Emblem and wordmark get rectangles that don't overlap, so either can be changed without
// repainting the other.
QImage paintLogo(const LogoDesign& design, const Fonts& fonts) {
    QImage image = canvas(design.width, design.height, Qt::white);
    QPainter p(&image);
    const double w = design.width;
    const double h = design.height;
    // The emblem goes on top only in logos that are tall enough and not too wide: 113 by 89 has a
    // ratio of 1.27 and is stacked, while 178 by 96 has 1.85 and 178 by 34 is under 50 high, so
    // both are set side by side.
    const bool stacked = h >= 50 && w / h < 1.75;
    if (stacked) {
        // For 113 by 89 the side is min(40.94, 56.5) = 40.94 and the margin 4.45. The text area
        // then starts at 47.39 and is 37.16 high, which leaves the same margin at the bottom.
        const double side = std::min(h * 0.46, w * 0.5);
        const double margin = std::max(3.0, h * 0.05);
        drawEmblem(p, design, QRectF((w - side) / 2, margin, side, side), fonts);
        drawWordmark(p, design, QRectF(3, margin + side + 2, w - 6, h - side - 2 * margin - 2),
                     Qt::AlignHCenter, fonts);
    } else {
        const double margin = std::max(3.0, std::round(h * 0.1));
        // The limit of 56 leaves room for text in the taller logos. At 178 by 96 the margin is 10,
        // so the side would be 76 but is held to 56; the text starts at 81 and has 93 pixels of
        // width.
        const double side = std::min(h - 2 * margin, 56.0);
        const QRectF emblem(margin + 2, (h - side) / 2, side, side);
        drawEmblem(p, design, emblem, fonts);
        const double left = emblem.right() + margin + 3;
        const double inset = std::round(margin * 0.6);
        drawWordmark(p, design, QRectF(left, inset, w - left - 4, h - 2 * inset), Qt::AlignLeft,
                     fonts);
    }
    return image;
}

}  // namespace

// The images come back in table order, one per entry, so inserting or moving a row in kLogos
// shifts the positions of the images in the result.
std::vector<QImage> makeLogos(const Fonts& fonts) {
    std::vector<QImage> logos;
    for (const LogoDesign& design : kLogos) {
        logos.push_back(paintLogo(design, fonts));
    }
    return logos;
}

}  // namespace mediagen
