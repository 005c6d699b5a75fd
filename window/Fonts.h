#pragma once

#include <QFont>
#include <QString>

// Registers the Tahoma regular and bold fonts built into the program, once; later calls do
// nothing. Returns the family they were registered under, or an empty text when the built-in
// data could not be read (the fonts then fall back to whatever the system offers).
QString loadBuiltinFonts();

// The built-in Tahoma at a size in pixels, drawn the way the window expects: without
// antialiasing and with full hinting, so that the hand-made bitmaps of the fonts are used.
QFont tahomaFont(int pixelSize, bool bold = false, bool underline = false);

// Where Windows puts lines of text in a font: the ascent, descent and line gap of the font's own
// tables, scaled to its pixel size and rounded. The embedded bitmaps that keep the text crisp
// carry a box two pixels shorter, and the toolkit lays lines out by that box, too tight.
struct LineMetrics {
    int ascent = 0;
    int descent = 0;
    int lineGap = 0;

    int pitch() const { return ascent + descent + lineGap; }
};

// Falls back to the toolkit's metrics for a font without the tables.
LineMetrics windowsLineMetrics(const QFont& font);
