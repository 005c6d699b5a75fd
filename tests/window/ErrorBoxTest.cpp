#include <functional>
#include <memory>
#include <stdexcept>

#include <QtTest>

#include <QAbstractButton>
#include <QMessageBox>

#include "MessageBoxErrorReporter.h"
#include "OsError.h"
#include "RecordingReporter.h"
#include "SotoskopApplication.h"
#include "SoundOutput.h"
#include "WaveList.h"

namespace {

// An output with a device that refuses every sound.
class RefusingOutput : public SoundOutput {
  public:
    bool HasDevice() override { return true; }
    void Play(const QByteArray&) override {
        throw OsError(32, "The process cannot access the file");
    }
    void Stop() override {}
};

// A handler that fails the way the given thrower does.
class FailingObject : public QObject {
  public:
    std::function<void()> fail;
    int handled = 0;

  protected:
    void customEvent(QEvent*) override {
        ++handled;
        fail();
    }
};

// An edit-like widget that plays the key click on every key, as the number edit does.
class ClickingWidget : public QWidget {
  public:
    explicit ClickingWidget(WaveList& waves) : m_waves(waves) { setFocusPolicy(Qt::StrongFocus); }
    int keys = 0;

  protected:
    void keyPressEvent(QKeyEvent*) override {
        ++keys;
        m_waves.Play(0);
    }

  private:
    WaveList& m_waves;
};

}  // namespace

class ErrorBoxTest : public QObject {
    Q_OBJECT

  public:
    explicit ErrorBoxTest(RecordingReporter& reporter) : m_reporter(reporter) {}

  private slots:
    void init() { m_reporter.boxes.clear(); }

    void showsEscapedErrorAndGoesOn_data();
    void showsEscapedErrorAndGoesOn();
    void refusedSoundInKeyHandler();
    void reportsCaughtErrorDirectly();
    void boxSpeaksRussian();

  private:
    RecordingReporter& m_reporter;
};

void ErrorBoxTest::showsEscapedErrorAndGoesOn_data() {
    QTest::addColumn<std::function<void()>>("fail");
    QTest::addColumn<QString>("text");

    QTest::newRow("runtime error in UTF-8, full stop added")
        << std::function<void()>([] { throw std::runtime_error("Логотип не найден"); })
        << u"Логотип не найден."_qs;
    QTest::newRow("conversion error, full stop added") << std::function<void()>([] {
        throw std::runtime_error("'1x' is not a valid integer value");
    }) << u"'1x' is not a valid integer value."_qs;
    QTest::newRow("full stop kept single")
        << std::function<void()>([] { throw std::runtime_error("Нет звука."); })
        << u"Нет звука."_qs;
    QTest::newRow("question mark ends it")
        << std::function<void()>([] { throw std::runtime_error("Где звук?"); }) << u"Где звук?"_qs;
    QTest::newRow("empty message stays empty")
        << std::function<void()>([] { throw std::runtime_error(""); }) << QString();
    QTest::newRow("os error with code")
        << std::function<void()>([] { throw OsError(5, "Access is denied."); })
        << u"System Error.  Code: 5.\r\nAccess is denied."_qs;
    QTest::newRow("os error without code")
        << std::function<void()>([] { throw OsError(); }) << u"A call to an OS function failed."_qs;
    QTest::newRow("not a std::exception")
        << std::function<void()>([] { throw 42; }) << u"An unknown error occurred."_qs;
}

void ErrorBoxTest::showsEscapedErrorAndGoesOn() {
    QFETCH(std::function<void()>, fail);
    QFETCH(QString, text);
    FailingObject object;
    object.fail = fail;
    QEvent event(QEvent::User);

    QCoreApplication::sendEvent(&object, &event);
    QCOMPARE(m_reporter.boxes.size(), 1);
    QCOMPARE(m_reporter.boxes[0].title, u"Сотоскоп"_qs);
    QCOMPARE(m_reporter.boxes[0].text, text);

    object.fail = [] {};
    QCoreApplication::sendEvent(&object, &event);
    QCOMPARE(object.handled, 2);
    QCOMPARE(m_reporter.boxes.size(), 1);
}

void ErrorBoxTest::refusedSoundInKeyHandler() {
    WaveList waves(std::make_unique<RefusingOutput>(), {{QByteArray("RIFF"), 1}});
    ClickingWidget widget(waves);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));

    QTest::keyClick(&widget, Qt::Key_9);
    QTest::keyClick(&widget, Qt::Key_1);
    QCOMPARE(widget.keys, 2);
    QCOMPARE(m_reporter.boxes.size(), 2);
    QCOMPARE(m_reporter.boxes[1].title, u"Сотоскоп"_qs);
    QCOMPARE(m_reporter.boxes[1].text,
             u"System Error.  Code: 32.\r\nThe process cannot access the file."_qs);
}

void ErrorBoxTest::reportsCaughtErrorDirectly() {
    SotoskopApplication* application = SotoskopApplication::current();
    QVERIFY(application);
    application->reportError(OsError());
    QCOMPARE(m_reporter.boxes.size(), 1);
    QCOMPARE(m_reporter.boxes[0].title, u"Сотоскоп"_qs);
    QCOMPARE(m_reporter.boxes[0].text, u"A call to an OS function failed."_qs);
}

void ErrorBoxTest::boxSpeaksRussian() {
    QString title;
    QString text;
    QStringList buttons;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        for (const QAbstractButton* button : box->buttons()) {
            buttons.append(button->text());
        }
        box->accept();
    });
    MessageBoxErrorReporter().Report(u"Сотоскоп"_qs, u"Нет звука."_qs);
    QCOMPARE(title, u"Сотоскоп"_qs);
    QCOMPARE(text, u"Нет звука."_qs);
    QCOMPARE(buttons, QStringList{u"ОК"_qs});
}

// The application under test has to be ours, so this cannot be QTEST_MAIN.
int main(int argc, char** argv) {
    auto reporter = std::make_unique<RecordingReporter>();
    RecordingReporter& boxes = *reporter;
    SotoskopApplication application(argc, argv, std::move(reporter));
    application.setAttribute(Qt::AA_Use96Dpi, true);
    ErrorBoxTest test(boxes);
    return QTest::qExec(&test, argc, argv);
}

#include "ErrorBoxTest.moc"
