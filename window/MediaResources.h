#pragma once

#include <QByteArray>
#include <QString>

// The bytes of one built-in resource, unpacked; empty when there is none.
QByteArray readResource(const QString& path);
