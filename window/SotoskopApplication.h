#pragma once

#include <exception>
#include <memory>

#include <QApplication>
#include <QString>
#include <QTranslator>

#include "ErrorReporter.h"

inline const QString kApplicationTitle = QStringLiteral("Сотоскоп");

// The application object. An exception that escapes an event handler ends only that handler:
// it is shown in the error box, titled with the application title, and the window goes on.
// The toolkit's own texts, such as the edit's menu and the error box's button, are Russian.
class SotoskopApplication : public QApplication {
    Q_OBJECT

  public:
    // Without a reporter, errors go to a modal message box.
    SotoskopApplication(int& argc, char** argv, std::unique_ptr<ErrorReporter> reporter = {});
    ~SotoskopApplication() override;

    QString Title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }

    bool notify(QObject* receiver, QEvent* event) override;

    // For handlers that catch their own errors and still want the box.
    void reportError(const std::exception& error);
    void reportError(const QString& text);

    // The running application, or null when the one running is not ours.
    static SotoskopApplication* current();

  private:
    std::unique_ptr<ErrorReporter> m_reporter;
    QTranslator m_translator;
    QString m_title = kApplicationTitle;
};
