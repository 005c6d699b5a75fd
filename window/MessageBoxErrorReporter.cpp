#include "MessageBoxErrorReporter.h"

#include <QApplication>
#include <QMessageBox>

void MessageBoxErrorReporter::Report(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}
