#include "OsError.h"

OsError::OsError() : std::runtime_error(Text(std::nullopt).toStdString()) {}

OsError::OsError(int code, const QString& message)
    : std::runtime_error(Text(code, message).toStdString()), m_code(code) {}

QString OsError::Text(std::optional<int> code, const QString& message) {
    QString text =
        code ? QStringLiteral("System Error.  Code: %1.\r\n%2").arg(QString::number(*code), message)
             : QStringLiteral("A call to an OS function failed");
    if (!text.endsWith(u'.')) {
        text += u'.';
    }
    return text;
}
