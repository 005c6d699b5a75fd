/*
 * Checks what the user gets to read when something fails: the sentence the application makes of a
 * message, a refused key sound reported from inside a key handler, and the real message box. The
 * first two go through SotoskopApplication, which main builds around a recording reporter; the
 * tests read the recorded boxes back through a reference to that reporter. The last one calls
 * MessageBoxErrorReporter directly, so a real modal box opens and has to be closed from a timer.
 */
#include <memory>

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
    bool hasDevice() override { return true; }
    Status play(const QByteArray&) override {
        // The text has no full stop; refusedSoundInKeyHandler expects the box to show code 32 and
        // the text with the stop added.
        return osError(32, "The process cannot access the file");
    }
    void stop() override {}
};

// An edit-like widget that plays the key click on every key, as the number edit does, and
// hands a refusal to the error box.
class ClickingWidget : public QWidget {
  public:
    ClickingWidget(WaveList& waves, ErrorReporter& errors) : m_waves(waves), m_errors(errors) {
        setFocusPolicy(Qt::StrongFocus);
    }
    int keys = 0;

  protected:
    void keyPressEvent(QKeyEvent*) override {
        // Counted before the sound is tried, so a key whose sound is refused still counts.
        ++keys;
        if (const Status played = m_waves.play(0); !played) {
            m_errors.report(kApplicationTitle, QString::fromStdString(played.message()));
        }
    }

  private:
    // Both references are borrowed: the list and the reporter have to outlive the widget.
    WaveList& m_waves;
    ErrorReporter& m_errors;
};

}  // namespace

class ErrorBoxTest : public QObject {
    Q_OBJECT

  public:
    explicit ErrorBoxTest(RecordingReporter& reporter) : m_reporter(reporter) {}

  private slots:
    // Runs before each data row; without it the boxes of earlier rows would add up and the size
    // checks would fail.
    void init() { m_reporter.boxes.clear(); }

    void showsEveryMessageAsASentence_data();
    void showsEveryMessageAsASentence();
    void refusedSoundInKeyHandler();
    void boxSpeaksRussian();

  private:
    RecordingReporter& m_reporter;
};

void ErrorBoxTest::showsEveryMessageAsASentence_data() {
    QTest::addColumn<QString>("reported");
    QTest::addColumn<QString>("shown");

    QTest::newRow("text in UTF-8, full stop added")
        << u"Логотип не найден"_qs << u"Логотип не найден."_qs;
    QTest::newRow("conversion error, full stop added")
        << u"'1x' is not a valid integer value"_qs << u"'1x' is not a valid integer value."_qs;
    QTest::newRow("full stop kept single") << u"Нет звука."_qs << u"Нет звука."_qs;
    QTest::newRow("question mark ends it") << u"Где звук?"_qs << u"Где звук?"_qs;
    QTest::newRow("empty message stays empty") << QString() << QString();
    // The code stands on a line of its own before the text, and a text that already ends in a full
    // stop gets no second one.
    QTest::newRow("os error with code")
        << QString::fromStdString(osError(5, "Access is denied.").message())
        << u"System Error.  Code: 5.\r\nAccess is denied."_qs;
    QTest::newRow("os error without code")
        << QString::fromStdString(osError().message()) << u"A call to an OS function failed."_qs;
}

void ErrorBoxTest::showsEveryMessageAsASentence() {
    QFETCH(QString, reported);
    QFETCH(QString, shown);
    SotoskopApplication* application = SotoskopApplication::current();
    QVERIFY(application);

    application->report(kApplicationTitle, reported);
    QCOMPARE(m_reporter.boxes.size(), 1);
    QCOMPARE(m_reporter.boxes[0].title, u"Сотоскоп"_qs);
    QCOMPARE(m_reporter.boxes[0].text, shown);
}

void ErrorBoxTest::refusedSoundInKeyHandler() {
    // Four bytes are enough for a wave here, because RefusingOutput never looks at what it is
    // given.
    WaveList waves(std::make_unique<RefusingOutput>(), {{QByteArray("RIFF"), 1}});
    ClickingWidget widget(waves, *SotoskopApplication::current());
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));

    QTest::keyClick(&widget, Qt::Key_9);
    QTest::keyClick(&widget, Qt::Key_1);
    QCOMPARE(widget.keys, 2);
    // One box for each refused key: the first refusal must not silence the second.
    QCOMPARE(m_reporter.boxes.size(), 2);
    QCOMPARE(m_reporter.boxes[1].title, u"Сотоскоп"_qs);
    QCOMPARE(m_reporter.boxes[1].text,
             u"System Error.  Code: 32.\r\nThe process cannot access the file."_qs);
}

void ErrorBoxTest::boxSpeaksRussian() {
    QString title;
    QString text;
    QStringList buttons;
    // Queued before the report because report does not return while the modal box is open; the
    // timer fires inside the box's own event loop, copies what it shows and accepts it, which lets
    // report return.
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
    MessageBoxErrorReporter().report(u"Сотоскоп"_qs, u"Нет звука."_qs);
    QCOMPARE(title, u"Сотоскоп"_qs);
    QCOMPARE(text, u"Нет звука."_qs);
    QCOMPARE(buttons, QStringList{u"ОК"_qs});
}

// The application under test has to be ours, so this cannot be QTEST_MAIN.
int main(int argc, char** argv) {
    // The reference is taken before the pointer is moved away. Moving a unique_ptr leaves the
    // object where it is, so the reference stays good while the application keeps the reporter;
    // the test object is declared last and so is destroyed first.
    auto reporter = std::make_unique<RecordingReporter>();
    RecordingReporter& boxes = *reporter;
    SotoskopApplication application(argc, argv, std::move(reporter));
    application.setAttribute(Qt::AA_Use96Dpi, true);
    ErrorBoxTest test(boxes);
    return QTest::qExec(&test, argc, argv);
}

#include "ErrorBoxTest.moc"
