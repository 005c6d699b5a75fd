#pragma once

#include <QImage>
#include <QString>

// Decodes a built-in picture of a known format with the toolkit's built-in reader only. Left
// to guess, the reader loads every image plugin to ask whether it knows the data, before the
// window can show. A null image when there is no such resource
// or it is not of that format.
QImage readPicture(const QString& resource, const char* format);
