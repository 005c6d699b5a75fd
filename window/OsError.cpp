/*
 * Words a failed system call's error and wraps that text, as UTF-8, in a status.
 */
#include "OsError.h"

QString osErrorText(std::optional<int> code, const QString& message) {
    // Without a code, the message is ignored, even when given.
    QString text =
        code ? QStringLiteral("System Error.  Code: %1.\r\n%2").arg(QString::number(*code), message)
             : QStringLiteral("A call to an OS function failed");
    if (!text.endsWith(u'.')) {
        text += u'.';
    }
    return text;
}

Status osError(std::optional<int> code, const QString& message) {
    return Status::error(osErrorText(code, message).toStdString());
}
