#include "MessageBoxErrorReporter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

void MessageBoxErrorReporter::report(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    // Qt's own Russian keeps the Latin "OK"; a Russian system's error box says it in Cyrillic.
    box.button(QMessageBox::Ok)->setText(QStringLiteral("ОК"));
    box.exec();
}
