#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

class QApplication;
class QPainter;
class QRect;

// The look of the whole program: a light skin in the system button-face grey with navy and
// blue accents. Edits are drawn in code; buttons, menus and tooltips take the built-in style
// sheet on themselves; panels and bevel lines draw their shaded edges from the skin's palette.
class Skin {
  public:
    static constexpr QColor kButtonFace{240, 240, 240};
    static constexpr QColor kNavy{0, 0, 128};
    static constexpr QColor kBlue{0, 0, 255};

    // Gives the application the skin's style, palette and the built-in Tahoma at 11 px as its
    // font. Call once, before the window is built.
    static void apply(QApplication& app);

    static QPalette palette();
    // The built-in style sheet; empty when it is missing from the program.
    static QString styleSheet();

    // The mark of the control that has the keyboard: a dotted line along the edge of the
    // rectangle, navy and white by turns, so that it shows on the face and on a banner alike.
    static void drawFocusMark(QPainter& painter, const QRect& rect);
};
