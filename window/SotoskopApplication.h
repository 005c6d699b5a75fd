#pragma once

#include <memory>

#include <QApplication>
#include <QString>
#include <QTranslator>

#include "ErrorReporter.h"

inline const QString kApplicationTitle = QStringLiteral("Сотоскоп");

// The application object, and the one place where the user sees an error: a handler that
// fails hands its error here as a value, the error box shows it, every message ending as a
// sentence, and the window goes on. The toolkit's own texts, such as the edit's menu and the
// error box's button, are Russian.
class SotoskopApplication : public QApplication, public ErrorReporter {
    Q_OBJECT

  public:
    // Without a box of its own, errors go to a modal message box.
    SotoskopApplication(int& argc, char** argv, std::unique_ptr<ErrorReporter> box = {});
    ~SotoskopApplication() override;

    void report(const QString& title, const QString& text) override;

    // The running application, or null when the one running is not ours.
    static SotoskopApplication* current();

  private:
    std::unique_ptr<ErrorReporter> m_reporter;
    QTranslator m_translator;
};
