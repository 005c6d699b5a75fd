/*
 * Paints the advertising banners in code and returns them as a list, each with its number, link
 * and description. Each banner has a function of its own that takes a blank canvas and paints in
 * layers: the background over the whole area, in many of them a gloss, then marks, texts and a
 * button, and the frame last. What is painted later covers what came before, so the order of calls
 * is part of the design. Positions are fixed pixels, except where a text follows a title whose
 * width is measured with the banner's own painter.
 */
#include "Banners.h"

#include <QLinearGradient>
#include <QPainterPath>

namespace mediagen {

namespace {

// A page of the maker's site.
QString makerPage(const char* path) {
    // The path is appended as it stands, with no slash put in between, and has to be plain
    // Latin-1.
    return QLatin1String(kMakerSite) + QLatin1String(path);
}

QImage bannerCanvas() {
    // The white does not show in the finished banners, since each one first fills the whole
    // rectangle; a new banner that does not would have a white ground.
    return canvas(kBannerWidth, kBannerHeight, Qt::white);
}

void frame(QPainter& p, const QColor& colour) {
    p.setPen(colour);
    // Without this, drawRect would fill the whole banner with whatever brush was used last.
    p.setBrush(Qt::NoBrush);
    // A one-pixel outline reaches one pixel beyond the width and height given, hence the -1: the
    // right and bottom lines then fall on the last column and row of the image.
    p.drawRect(0, 0, kBannerWidth - 1, kBannerHeight - 1);
}

// The soft reflection across the upper half that web buttons and banners of the time wore.
void gloss(QPainter& p, int alpha) {
    // White that fades from `alpha` at the top to a quarter of it at mid-height, 60 to 15 for
    // instance, and stops there at once. That step from a little white to none is the visible edge
    // of the reflection.
    QLinearGradient g(0, 0, 0, kBannerHeight / 2);
    g.setColorAt(0.0, QColor(255, 255, 255, alpha));
    g.setColorAt(1.0, QColor(255, 255, 255, alpha / 4));
    p.fillRect(QRect(0, 0, kBannerWidth, kBannerHeight / 2), g);
}

QImage programMain(const Fonts& f) {
    QImage image = bannerCanvas();
    QPainter p(&image);
    verticalGradient(p, image.rect(), QColor(0x2a, 0x6f, 0xd6), QColor(0x0d, 0x3a, 0x82));
    // The gloss comes before the mark and the texts, so it lightens the background alone.
    gloss(p, 60);
    drawSotoskopMark(p, QRectF(10, 5, 44, 50));
    const QFont title = f.font(26, true);
    drawShadowText(p, QPointF(64, 30), QStringLiteral("Сотоскоп"), title, Qt::white,
                   QColor(0x06, 0x1f, 0x4a));
    // The version stands 6 pixels after the measured end of the title and 8 higher. Title and
    // measurement have to use the same font and the same words: a change to one alone would leave
    // a gap or an overlap.
    drawShadowText(p, QPointF(70 + textWidth(p, title, QStringLiteral("Сотоскоп")), 22),
                   QStringLiteral("3.0"), f.font(16, true), QColor(0xff, 0xb8, 0x1c),
                   QColor(0x06, 0x1f, 0x4a));
    drawText(p, QPointF(64, 48), QStringLiteral("Узнай оператора и регион по номеру телефона"),
             f.font(11, true), QColor(0xff, 0xe6, 0x80));
    drawGlossyButton(p, QRectF(336, 9, 122, 30), QColor(0xf3, 0x8b, 0x12),
                     QStringLiteral("Скачать бесплатно"), f.font(11, true));
    // The same left edge and width as the button above, so the address is centred under it.
    drawCentredText(p, QRectF(336, 42, 122, 14), QStringLiteral("www.kedr.example"),
                    f.font(10, false), QColor(0xb4, 0xd0, 0xff));
    frame(p, QColor(0x08, 0x26, 0x5c));
    return image;
}

// A tiny phone outline for the catalogue banner: candybar, flip or slider.
void miniPhone(QPainter& p, const QRectF& r, const QColor& shell, int kind) {
    // The painter is shared with the rest of the banner, so smoothing, pen and brush are put back
    // at the end; without that they would carry over into what is drawn next.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(shell.darker(170), 1.0));
    // The shading runs from left to right, light to dark, which makes the shell look rounded.
    QLinearGradient g(r.topLeft(), r.topRight());
    g.setColorAt(0.0, shell.lighter(130));
    g.setColorAt(1.0, shell.darker(115));
    p.setBrush(g);
    const QColor lcd(0x9f, 0xd4, 0xf6);
    if (kind == 1) {  // flip, opened: lid above, keypad below
        // The lid takes the top 46% and the keypad starts at 50%, which leaves a gap for the
        // hinge: about 2 pixels in a phone 48 high.
        const QRectF lid(r.left(), r.top(), r.width(), r.height() * 0.46);
        const QRectF base(r.left(), r.top() + r.height() * 0.5, r.width(), r.height() * 0.5);
        p.drawRoundedRect(lid, 3, 3);
        p.drawRoundedRect(base, 3, 3);
        p.setBrush(lcd);
        p.drawRect(lid.adjusted(2.5, 3, -2.5, -3));
        p.setPen(Qt::NoPen);
        p.setBrush(shell.lighter(170));
        // The rows keep a fixed step of 4 pixels whatever the size of the phone. The last one ends
        // 13 pixels below the top of the base, so a flip phone much under 30 high would have keys
        // outside its shell.
        for (int row = 0; row < 3; ++row) {
            p.drawRect(QRectF(base.left() + 3, base.top() + 3 + row * 4, base.width() - 6, 2));
        }
    } else {
        p.drawRoundedRect(r, 4, 4);
        p.setBrush(lcd);
        // Any kind but 1 and 2 is drawn as a candybar. The slider differs only in its longer
        // screen, which leaves less room for keys.
        const double screenBottom = kind == 2 ? 0.62 : 0.48;
        // The screen starts 4 pixels down, and the same 4 are taken off its height, so that it
        // ends at the chosen share of the phone: 20.16 of 42 for a candybar.
        p.drawRect(
            QRectF(r.left() + 2.5, r.top() + 4, r.width() - 5, r.height() * screenBottom - 4));
        p.setPen(Qt::NoPen);
        p.setBrush(shell.lighter(170));
        const double keysTop = r.top() + r.height() * (screenBottom + 0.08);
        // Rows are added until 4 pixels from the bottom, so their number follows from the height:
        // at 42 high, a candybar gets four and a slider three.
        for (double y = keysTop; y < r.bottom() - 4; y += 4) {
            p.drawRect(QRectF(r.left() + 3, y, r.width() - 6, 2));
        }
    }
    p.restore();
}

QImage catalogueSite(const Fonts& f) {
    QImage image = bannerCanvas();
    QPainter p(&image);
    verticalGradient(p, image.rect(), Qt::white, QColor(0xee, 0xee, 0xee));
    p.fillRect(QRect(0, 0, kBannerWidth, 4), QColor(0xff, 0x7a, 0x00));
    // The three phones have gaps of 5 pixels between them and end at 77, clear of the texts that
    // start at 90.
    miniPhone(p, QRectF(10, 12, 18, 42), QColor(0x55, 0x5b, 0x66), 0);
    miniPhone(p, QRectF(33, 8, 20, 48), QColor(0xb0, 0x1c, 0x2e), 1);
    miniPhone(p, QRectF(58, 12, 19, 42), QColor(0x9a, 0xa2, 0xad), 2);
    const QFont title = f.font(24, true);
    drawText(p, QPointF(90, 32), QStringLiteral("ТРУБКОФФ"), title, QColor(0xff, 0x7a, 0x00));
    // Placed 4 pixels after the measured title, in the same way as the version in programMain, so
    // that it reads as one address.
    drawText(p, QPointF(94 + textWidth(p, title, QStringLiteral("ТРУБКОФФ")), 32),
             QStringLiteral(".example"), f.font(11, true), QColor(0x99, 0x99, 0x99));
    drawText(p, QPointF(90, 50), QStringLiteral("Каталог телефонов: цены, обзоры, отзывы"),
             f.font(11, false), QColor(0x33, 0x33, 0x33));
    drawGlossyButton(p, QRectF(350, 16, 106, 28), QColor(0x3c, 0xa5, 0x2e),
                     QStringLiteral("Подобрать »"), f.font(11, true));
    frame(p, QColor(0xcc, 0xcc, 0xcc));
    return image;
}

// A rounded box with a tail at its lower left or right and three dots for the text. It leaves its
// own pen and brush in the painter, so code that draws shapes after it must set both, as frame
// does.
void speechBubble(QPainter& p, const QRectF& r, const QColor& fill, bool tailLeft) {
    QPainterPath path;
    path.addRoundedRect(r, 7, 7);
    QPainterPath tail;
    // The tail is rooted 8 pixels in from the side and its tip lies 2 pixels in, so it leans
    // outwards.
    const double x = tailLeft ? r.left() + 8 : r.right() - 8;
    const double tip = tailLeft ? r.left() + 2 : r.right() - 2;
    // The root lies a pixel inside the box, so that the two shapes overlap and can merge.
    tail.moveTo(x - 4, r.bottom() - 1);
    tail.lineTo(tip, r.bottom() + 7);
    tail.lineTo(x + 4, r.bottom() - 1);
    tail.closeSubpath();
    // Merged into one path, box and tail get a single outline; drawn one after the other, they
    // would show a line across the joint.
    path = path.united(tail);
    p.setPen(QPen(fill.darker(140), 1.0));
    p.setBrush(fill);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(fill.darker(160));
    for (int i = 0; i < 3; ++i) {
        p.drawEllipse(QPointF(r.center().x() - 7 + i * 7, r.center().y()), 2, 2);
    }
}

QImage forumSite(const Fonts& f) {
    QImage image = bannerCanvas();
    QPainter p(&image);
    verticalGradient(p, image.rect(), QColor(0x24, 0x9a, 0x7c), QColor(0x0e, 0x52, 0x43));
    gloss(p, 40);
    // Smoothing is on for the slanted and round edges of the bubbles only, and is switched off
    // again before the texts, the button and the frame.
    p.setRenderHint(QPainter::Antialiasing);
    speechBubble(p, QRectF(8, 6, 40, 24), QColor(0xff, 0xff, 0xff), true);
    // Drawn second, this bubble lies over the corner of the first. The first one's tail hangs at
    // its left, between 10 and 20, and so stays in view.
    speechBubble(p, QRectF(28, 24, 40, 24), QColor(0xd6, 0xf5, 0x9b), false);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QFont title = f.font(24, true);
    drawShadowText(p, QPointF(80, 31), QStringLiteral("Сотовик"), title, Qt::white,
                   QColor(0x06, 0x33, 0x29));
    drawText(p, QPointF(86 + textWidth(p, title, QStringLiteral("Сотовик")), 31),
             QStringLiteral("форум"), f.font(13, true), QColor(0xff, 0xe0, 0x4a));
    drawText(p, QPointF(80, 49), QStringLiteral("Всё о мобильной связи: телефоны, тарифы, советы"),
             f.font(11, false), QColor(0xe0, 0xff, 0xf2));
    drawGlossyButton(p, QRectF(372, 16, 86, 28), QColor(0xff, 0xd0, 0x2a),
                     QStringLiteral("Заходи!"), f.font(11, true), QColor(0x4a, 0x32, 0x00));
    frame(p, QColor(0x08, 0x3a, 0x2f));
    return image;
}

QImage whoCalled(const Fonts& f) {
    QImage image = bannerCanvas();
    QPainter p(&image);
    verticalGradient(p, image.rect(), QColor(0xff, 0xf8, 0xd0), QColor(0xff, 0xe5, 0x80));
    drawSotoskopMark(p, QRectF(8, 6, 42, 48));
    drawText(p, QPointF(58, 24), QStringLiteral("Кто вам звонил?"), f.font(20, true),
             QColor(0xc0, 0x00, 0x1a));
    drawText(p, QPointF(58, 40), QStringLiteral("Узнайте оператора и регион по номеру!"),
             f.font(11, false), QColor(0x33, 0x33, 0x33));
    drawText(p, QPointF(58, 54), QStringLiteral("Сотоскоп 3.0 — скачайте бесплатно"),
             f.font(11, true), QColor(0x0d, 0x3a, 0x82));

    // A sample answer, as the program shows it.
    p.save();
    // Smoothing and the card's pen and brush stay within this save and restore; the texts on the
    // card are drawn afterwards, with the painter as it was.
    p.setRenderHint(QPainter::Antialiasing);
    // The three lines of text below have fixed positions inside this card, 9 pixels from its left
    // edge, and do not move with it.
    const QRectF card(318, 7, 140, 46);
    p.setPen(QPen(QColor(0xd2, 0xa4, 0x00), 1.0));
    p.setBrush(Qt::white);
    p.drawRoundedRect(card, 5, 5);
    p.restore();
    drawText(p, QPointF(327, 22), QStringLiteral("+7 912 345 6789"), f.font(11, true),
             QColor(0x11, 0x11, 0x11));
    drawText(p, QPointF(327, 35), QStringLiteral("оператор и регион —"), f.font(10, false),
             QColor(0x1d, 0x7a, 0x1d));
    drawText(p, QPointF(327, 47), QStringLiteral("за одну секунду!"), f.font(10, false),
             QColor(0x1d, 0x7a, 0x1d));
    frame(p, QColor(0xc0, 0x00, 0x1a));
    return image;
}

QImage studioPrograms(const Fonts& f) {
    QImage image = bannerCanvas();
    QPainter p(&image);
    verticalGradient(p, image.rect(), QColor(0x6d, 0xbb, 0x3c), QColor(0x2f, 0x7d, 0x14));
    gloss(p, 50);
    drawKedrMark(p, QRectF(8, 6, 48, 48));
    drawShadowText(p, QPointF(66, 29), QStringLiteral("Студия «Кедр»"), f.font(22, true), Qt::white,
                   QColor(0x1c, 0x4d, 0x0b));
    drawText(p, QPointF(66, 48), QStringLiteral("Полезные программы для Windows — бесплатно"),
             f.font(11, true), QColor(0xef, 0xff, 0xdc));
    drawGlossyButton(p, QRectF(344, 16, 114, 28), QColor(0xf4, 0xf4, 0xf4),
                     QStringLiteral("Все программы »"), f.font(11, true), QColor(0x2f, 0x7d, 0x14));
    frame(p, QColor(0x1f, 0x55, 0x0c));
    return image;
}

QImage customWork(const Fonts& f) {
    QImage image = bannerCanvas();
    QPainter p(&image);
    verticalGradient(p, image.rect(), QColor(0x44, 0x4a, 0x54), QColor(0x1c, 0x1f, 0x24));
    gloss(p, 30);
    // Painted after the gloss, so the stripe keeps one even colour over its whole height; the
    // frame later covers its outermost pixels.
    p.fillRect(QRect(0, 0, 5, kBannerHeight), QColor(0x2d, 0x8f, 0xf0));
    drawCentredText(p, QRectF(8, 4, 50, 50), QStringLiteral("{ }"), f.font(30, true),
                    QColor(0x5f, 0xb4, 0xff));
    drawText(p, QPointF(64, 29), QStringLiteral("Программы на заказ"), f.font(22, true), Qt::white);
    drawText(p, QPointF(64, 48), QStringLiteral("C++, Qt, базы данных — быстро и недорого"),
             f.font(11, false), QColor(0xc8, 0xd2, 0xe0));
    drawGlossyButton(p, QRectF(370, 10, 88, 28), QColor(0x2d, 0x7f, 0xd3),
                     QStringLiteral("Заказать"), f.font(11, true));
    drawCentredText(p, QRectF(364, 41, 100, 14), QStringLiteral("студия «Кедр»"), f.font(10, false),
                    QColor(0x9a, 0xa6, 0xb4));
    frame(p, QColor(0x10, 0x12, 0x16));
    return image;
}

QImage freeOfCharge(const Fonts& f) {
    QImage image = bannerCanvas();
    QPainter p(&image);
    // This background runs from left to right, where the other banners use verticalGradient, so it
    // is built by hand.
    QLinearGradient g(0, 0, kBannerWidth, 0);
    g.setColorAt(0.0, QColor(0x8e, 0x2d, 0xe2));
    g.setColorAt(1.0, QColor(0x4a, 0x00, 0xb0));
    p.fillRect(image.rect(), g);
    gloss(p, 50);
    drawStarburst(p, QPointF(34, 30), 28, 21, 14, QColor(0xff, 0xd4, 0x00),
                  QColor(0xc8, 0x8a, 0x00));
    // This box and the next run from 8 to 60, so their middle is 34, the same as the star's
    // centre: the three have to be moved together.
    drawCentredText(p, QRectF(8, 14, 52, 16), QStringLiteral("0"), f.font(16, true),
                    QColor(0xc0, 0x00, 0x1a));
    drawCentredText(p, QRectF(8, 29, 52, 14), QStringLiteral("рублей"), f.font(10, true),
                    QColor(0xc0, 0x00, 0x1a));
    drawShadowText(p, QPointF(72, 29), QStringLiteral("Сотоскоп — бесплатно!"), f.font(22, true),
                   Qt::white, QColor(0x2a, 0x00, 0x60));
    drawText(p, QPointF(72, 48), QStringLiteral("Без регистрации и SMS. Работает без Интернета."),
             f.font(11, false), QColor(0xf0, 0xe0, 0xff));
    drawGlossyButton(p, QRectF(362, 16, 96, 28), QColor(0x3c, 0xb0, 0x43),
                     QStringLiteral("Скачать"), f.font(11, true));
    frame(p, QColor(0x2a, 0x00, 0x60));
    return image;
}

QImage allOperators(const Fonts& f) {
    QImage image = bannerCanvas();
    QPainter p(&image);
    verticalGradient(p, image.rect(), Qt::white, QColor(0xe6, 0xf0, 0xfc));
    drawSotoskopMark(p, QRectF(8, 5, 44, 50));
    drawText(p, QPointF(58, 27), QStringLiteral("Все операторы России"), f.font(20, true),
             QColor(0x0d, 0x3a, 0x82));
    drawText(p, QPointF(58, 46), QStringLiteral("Все регионы и тысячи диапазонов номеров"),
             f.font(11, false), QColor(0x44, 0x44, 0x44));

    // Coloured dots standing for the many operators.
    const QColor dots[] = {
        QColor(0xe3, 0x06, 0x13), QColor(0xf5, 0xc4, 0x00), QColor(0x00, 0x98, 0x5f),
        QColor(0x73, 0x19, 0x82), QColor(0x00, 0x68, 0xb3), QColor(0xef, 0x7d, 0x00),
        QColor(0x6c, 0xb3, 0x3f), QColor(0x33, 0x33, 0x33), QColor(0x00, 0xa0, 0xe3),
        QColor(0xc4, 0x16, 0x1c), QColor(0x2a, 0x2a, 0x8a), QColor(0x8c, 0xc6, 0x3f)};
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Two rows of six: the first dot is centred at (312, 21), the seventh under it at (312, 37),
    // the last at (377, 37). The count has to match the array above, and more than six in a row
    // would run into the button at 392.
    for (int i = 0; i < 12; ++i) {
        const QPointF c(312 + (i % 6) * 13, 21 + (i / 6) * 16);
        // The outline is a darker shade of each dot's own colour, so pen and brush are set anew
        // every time round.
        p.setPen(QPen(dots[i].darker(140), 1.0));
        p.setBrush(dots[i]);
        p.drawEllipse(c, 5, 5);
    }
    p.restore();
    drawGlossyButton(p, QRectF(392, 16, 66, 28), QColor(0x2a, 0x6f, 0xd6),
                     QStringLiteral("Скачать"), f.font(11, true));
    frame(p, QColor(0x2a, 0x6f, 0xd6));
    return image;
}

QImage jobs(const Fonts& f) {
    QImage image = bannerCanvas();
    QPainter p(&image);
    verticalGradient(p, image.rect(), QColor(0xff, 0xb3, 0x47), QColor(0xf0, 0x72, 0x00));
    gloss(p, 60);
    // Over the gloss, at the same place and size as in studioPrograms.
    drawKedrMark(p, QRectF(8, 6, 48, 48));
    drawShadowText(p, QPointF(64, 28), QStringLiteral("Мы ищем программистов!"), f.font(20, true),
                   Qt::white, QColor(0x7a, 0x33, 0x00));
    drawText(p, QPointF(64, 47), QStringLiteral("Студия «Кедр» приглашает: C++, Qt, Python, веб"),
             f.font(11, true), QColor(0x4a, 0x25, 0x00));
    drawGlossyButton(p, QRectF(352, 16, 106, 28), QColor(0x1e, 0x5b, 0xb8),
                     QStringLiteral("Вакансии »"), f.font(11, true));
    frame(p, QColor(0xa0, 0x4a, 0x00));
    return image;
}

}  // namespace

// Paints all the banners afresh on every call, so a caller that needs them more than once should
// keep the list.
std::vector<Banner> makeBanners(const Fonts& fonts) {
    // Positions 3, 6 and 7 all open the program's page; the Idents repeat 8 and skip 5, as
    // the list was kept, and nothing reads them.
    const QString programPage = makerPage("soto/");
    // The order of the rows gives the positions the comment above speaks of, and the first number
    // in a row is its Ident, which need not agree: position 5 has Ident 8. A row put in anywhere
    // but at the end shifts the positions after it. The list is copied into the vector, which
    // costs little, because a QImage shares its pixels between copies.
    return {
        {0, makerPage("?r=soto3"), programMain(fonts), QStringLiteral("Сотоскоп 3.0")},
        {1, QStringLiteral("http://www.trubkoff.example/"), catalogueSite(fonts),
         QStringLiteral("Трубкофф, каталог телефонов")},
        {2, QStringLiteral("http://www.sotovik.example/"), forumSite(fonts),
         QStringLiteral("Сотовик, форум о мобильной связи")},
        {3, programPage, whoCalled(fonts), QStringLiteral("Кто вам звонил?")},
        {4, makerPage("soft/"), studioPrograms(fonts),
         QStringLiteral("Студия «Кедр», полезные программы")},
        {8, makerPage("order/"), customWork(fonts), QStringLiteral("Программы на заказ")},
        {6, programPage, freeOfCharge(fonts), QStringLiteral("Сотоскоп — бесплатно!")},
        {7, programPage, allOperators(fonts), QStringLiteral("Все операторы России")},
        {8, makerPage("job/"), jobs(fonts), QStringLiteral("Мы ищем программистов!")},
    };
}

}  // namespace mediagen
