/*
 * Draws a title bar button by hand and lets Enter press it. Each paint picks a set of colours from
 * the button's kind and its current state, then lays down the face, the border, the focus mark and
 * the glyph in that order, so the glyph stays on top. No look is stored between paints; the hover
 * attribute makes the toolkit repaint when the mouse enters or leaves.
 */
#include "TitleButton.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>

#include "Skin.h"

namespace {

struct Look {
    QColor top;
    QColor bottom;
    QColor border;
    QColor glyph;
};

constexpr QColor kWhite{255, 255, 255};
constexpr QColor kGrey{128, 128, 128};

// The order of the tests is the priority: pressed beats hovered, and hovered beats an inactive
// window, so a button under the mouse lights up even there.
Look lookFor(TitleButton::Kind kind, bool active, bool hot, bool down) {
    const bool close = kind == TitleButton::Kind::Close;
    if (down) {
        return close ? Look{{142, 26, 16}, {142, 26, 16}, {100, 10, 4}, kWhite}
                     : Look{Skin::kNavy, Skin::kNavy, Skin::kNavy, kWhite};
    }
    if (hot) {
        return close ? Look{{240, 106, 90}, {196, 40, 28}, {120, 16, 8}, kWhite}
                     : Look{{92, 124, 255}, Skin::kBlue, Skin::kNavy, kWhite};
    }
    if (!active) {
        return {kWhite, {222, 222, 222}, kGrey, kGrey};
    }
    return {kWhite, {211, 223, 245}, Skin::kNavy, Skin::kNavy};
}

}  // namespace

TitleButton::TitleButton(Kind kind, QWidget* parent) : QAbstractButton(parent), m_kind(kind) {
    setFixedSize(kSize);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    const QString tip =
        kind == Kind::Close ? QStringLiteral("Закрыть") : QStringLiteral("Свернуть");
    setToolTip(tip);
    setAccessibleName(tip);
}

void TitleButton::paintEvent(QPaintEvent*) {
    const Look look = lookFor(m_kind, window()->isActiveWindow(), underMouse(), isDown());
    const int w = width();
    const int h = height();
    QPainter painter(this);

    QLinearGradient face(0, 1, 0, h - 2);
    face.setColorAt(0, look.top);
    face.setColorAt(1, look.bottom);
    painter.fillRect(QRect(1, 1, w - 2, h - 2), face);

    // A one-pixel rounding, cut by hand: antialiased arcs would blur the edge.
    painter.fillRect(QRect(2, 0, w - 4, 1), look.border);
    painter.fillRect(QRect(2, h - 1, w - 4, 1), look.border);
    painter.fillRect(QRect(0, 2, 1, h - 4), look.border);
    painter.fillRect(QRect(w - 1, 2, 1, h - 4), look.border);
    // The edges stop two pixels short of each corner; these single pixels join them diagonally and
    // leave the outermost three unpainted.
    for (const QPoint corner :
         {QPoint(1, 1), QPoint(w - 2, 1), QPoint(1, h - 2), QPoint(w - 2, h - 2)}) {
        painter.fillRect(QRect(corner, QSize(1, 1)), look.border);
    }

    if (hasFocus()) {
        Skin::drawFocusMark(painter, QRect(3, 3, w - 6, h - 6));
    }
    if (m_kind == Kind::Minimise) {
        painter.fillRect(QRect((w - 8) / 2, h - 7, 8, 2), look.glyph);
        return;
    }
    // Two strokes cross in an 8 by 7 box. At 25 by 19 it starts at (8, 6): the first row paints
    // columns 8-9 and 14-15, and both strokes meet at 11-12 in the fourth.
    const int left = (w - 8) / 2;
    const int top = (h - 7) / 2;
    for (int row = 0; row < 7; ++row) {
        painter.fillRect(QRect(left + row, top + row, 2, 1), look.glyph);
        painter.fillRect(QRect(left + 6 - row, top + row, 2, 1), look.glyph);
    }
}

// Space presses the button as the toolkit's buttons do; Enter too, as on a link.
void TitleButton::keyPressEvent(QKeyEvent* event) {
    // Enter on the numeric keypad carries the keypad modifier, which must not count as a modified
    // key.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // A held key presses once; its repeats are still accepted, so they go no further.
        if (!event->isAutoRepeat()) {
            click();
        }
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}
