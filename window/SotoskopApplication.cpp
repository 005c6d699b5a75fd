#include "SotoskopApplication.h"

#include <utility>

#include "MessageBoxErrorReporter.h"

namespace {

// Every message in the box reads as a sentence, whoever raised it; one that already ends as a
// sentence does is left alone.
QString AsSentence(QString text) {
    static const QString kSentenceEnds = QStringLiteral(".!?\u2026");
    if (!text.isEmpty() && !kSentenceEnds.contains(text.back())) {
        text += u'.';
    }
    return text;
}

}  // namespace

SotoskopApplication::SotoskopApplication(int& argc, char** argv,
                                         std::unique_ptr<ErrorReporter> reporter)
    : QApplication(argc, argv), m_reporter(std::move(reporter)) {
    if (!m_reporter) {
        m_reporter = std::make_unique<MessageBoxErrorReporter>();
    }
    if (m_translator.load(QStringLiteral(":/translations/qtbase_ru.qm"))) {
        installTranslator(&m_translator);
    }
}

SotoskopApplication::~SotoskopApplication() = default;

bool SotoskopApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        reportError(error);
    } catch (...) {
        reportError(QStringLiteral("An unknown error occurred."));
    }
    return false;
}

void SotoskopApplication::reportError(const std::exception& error) {
    reportError(QString::fromUtf8(error.what()));
}

void SotoskopApplication::reportError(const QString& text) {
    m_reporter->Report(m_title, AsSentence(text));
}

SotoskopApplication* SotoskopApplication::current() {
    return qobject_cast<SotoskopApplication*>(QCoreApplication::instance());
}
