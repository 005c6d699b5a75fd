#pragma once

#include <QFont>
#include <QString>

// Registers the Tahoma regular and bold fonts built into the program, once; later calls do
// nothing. Returns the family they were registered under, or an empty text when the built-in
// data could not be read (the fonts then fall back to whatever the system offers).
QString LoadBuiltinFonts();

// The built-in Tahoma at a size in pixels, drawn the way the window expects: without
// antialiasing and with full hinting, so that the hand-made bitmaps of the fonts are used.
QFont TahomaFont(int pixelSize, bool bold = false, bool underline = false);
