#include "SotoskopApplication.h"

#include <utility>

#include "MessageBoxErrorReporter.h"

namespace {

// Every message in the box reads as a sentence, whoever raised it; one that already ends as a
// sentence does is left alone.
QString asSentence(QString text) {
    static const QString kSentenceEnds = QStringLiteral(".!?\u2026");
    if (!text.isEmpty() && !kSentenceEnds.contains(text.back())) {
        text += u'.';
    }
    return text;
}

}  // namespace

SotoskopApplication::SotoskopApplication(int& argc, char** argv, std::unique_ptr<ErrorReporter> box)
    : QApplication(argc, argv), m_reporter(std::move(box)) {
    if (!m_reporter) {
        m_reporter = std::make_unique<MessageBoxErrorReporter>();
    }
    if (m_translator.load(QStringLiteral(":/translations/qtbase_ru.qm"))) {
        installTranslator(&m_translator);
    }
}

SotoskopApplication::~SotoskopApplication() = default;

void SotoskopApplication::report(const QString& title, const QString& text) {
    m_reporter->report(title, asSentence(text));
}

SotoskopApplication* SotoskopApplication::current() {
    return qobject_cast<SotoskopApplication*>(QCoreApplication::instance());
}
