#pragma once

#include <QByteArray>
#include <QImage>

// Decodes a picture of a known format with the toolkit's built-in reader only. Left to guess,
// the reader loads every image plugin to ask whether it knows the data, which costs the start
// of the program several milliseconds. A null image when the bytes are not of that format.
QImage ReadPicture(const QByteArray& bytes, const char* format);
