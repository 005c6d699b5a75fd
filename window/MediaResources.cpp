/*
 * Reads a file whole; failure to open gives an empty array.
 */
#include "MediaResources.h"

#include <QFile>

QByteArray readResource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}
