#include "Pictures.h"

#include <QImageReader>

QImage ReadPicture(const QString& resource, const char* format) {
    QImageReader reader(resource, format);
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}
