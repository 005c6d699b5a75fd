/*
 * Drives the main window as a user would, by keys, clicks and timer ticks, and checks what it
 * shows, plays, announces and opens. Before each test, init() resets the shared fields and
 * makeWindow() builds a window whose sound, link opener and random numbers are fakes. The fakes
 * write into fields of the test object, which the test then reads; errors arrive as boxes in the
 * reporter. A test that needs other lists, banners or starting numbers sets m_lists, m_banners or
 * m_script first and then calls makeWindow() again.
 */
#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include <QBitmap>
#include <QClipboard>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "Announcer.h"
#include "BitmapList.h"
#include "BuiltinLists.h"
#include "Cp1251.h"
#include "Fonts.h"
#include "LinkLabel.h"
#include "LinkOpener.h"
#include "ListImage.h"
#include "MediaResources.h"
#include "OsError.h"
#include "RandomSource.h"
#include "RecordingReporter.h"
#include "SotoskopApplication.h"
#include "SoundOutput.h"
#include "TfControls.h"
#include "Unit1.h"
#include "WaveList.h"

namespace {

// What the window asked the sound output to do, in order.
struct SoundLog {
    // Holds the bytes of accepted sounds only. With refuse set nothing is added, and the
    // reporter's boxes tell what happened.
    QList<QByteArray> played;
    bool refuse = false;
};

// The output is handed over to the window, so it writes to a log owned by the test, which can read
// and empty it while the window lives.
class FakeOutput : public SoundOutput {
  public:
    explicit FakeOutput(SoundLog& log) : m_log(log) {}
    bool hasDevice() override { return true; }
    Status play(const QByteArray& wav) override {
        if (m_log.refuse) {
            // The message lacks a full stop here, while the box text expected in
            // refusedFoundSoundStillShowsTheVerdict has one: osError() adds it.
            return osError(5, QStringLiteral("Access is denied"));
        }
        m_log.played.push_back(wav);
        return {};
    }
    void stop() override {}

  private:
    SoundLog& m_log;
};

class FakeOpener : public LinkOpener {
  public:
    // Keeps the target and returns true without opening anything, so clicks on links start no
    // browser.
    bool open(const QString& target) override {
        opened.push_back(target);
        return true;
    }
    QStringList opened;
};

// Hands out scripted numbers, then the generator's own.
class ScriptedRandom : public RandomSource {
  public:
    // The script and the counters stay with the test, so a test can put in new numbers after the
    // window has taken over this object.
    ScriptedRandom(std::deque<int>& script, int& seeded, int& bound)
        : m_script(script), m_seeded(seeded), m_bound(bound) {}
    void randomize() override { ++m_seeded; }
    int random(int bound) override {
        // The last bound is kept because it equals the number of banners the window draws from;
        // startState compares it with 9.
        m_bound = bound;
        if (m_script.empty()) {
            // With the script used up, the numbers count upwards and wrap at the bound: 0, 1, 2
            // and so on. Scripted numbers do not advance m_next, so this sequence starts at 0
            // whenever it is first needed.
            return m_next++ % bound;
        }
        // A scripted number is returned as it is, without a check against the bound, so a script
        // must stay within the banners in use.
        const int value = m_script.front();
        m_script.pop_front();
        return value;
    }

  private:
    std::deque<int>& m_script;
    int& m_seeded;
    int& m_bound;
    int m_next = 0;
};

// The built-in range list with the given link list.
directory::StringList withLinks(const std::string& links) {
    // The ranges stay the built-in ones, so numbers are still found as usual and only links and
    // logo change. The callers pass the link text already encoded in CP1251.
    directory::StringList lists;
    lists.add(0, directory::builtinListText(0));
    lists.add(1, links);
    return lists;
}

// How many runs of rows hold ink, and whether the last row is clear of it: a label whose lines
// touch shows fewer runs, and one whose last line is cut off has ink in its last row.
struct InkRows {
    int bands = 0;
    bool lastRowClear = true;
};

InkRows inkRowsOf(QWidget* widget) {
    const QImage image = widget->grab().toImage();
    // The top left pixel serves as the background colour, so the widget must have no ink in that
    // corner.
    const QRgb background = image.pixel(0, 0);
    InkRows rows;
    bool inBand = false;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x) {
            ink = image.pixel(x, y) != background;
        }
        // A run is counted at its first row: rows that are blank, inked, inked, blank, inked give
        // 2.
        rows.bands += ink && !inBand ? 1 : 0;
        inBand = ink;
    }
    // After the loop inBand describes the last row, so ink there means that a line may have been
    // cut off.
    rows.lastRowClear = !inBand;
    return rows;
}

// The runs of blank columns between the inked ones of a label, left to right: the gaps a reader
// sees between letters and words. A row inked across nearly all the label is its underline and
// is left out.
QList<int> gapsOf(QWidget* label) {
    const QImage image = label->grab().toImage();
    const QRgb background = image.pixel(0, 0);
    QList<bool> inked(image.width(), false);
    for (int y = 0; y < image.height(); ++y) {
        int count = 0;
        for (int x = 0; x < image.width(); ++x) {
            count += image.pixel(x, y) != background ? 1 : 0;
        }
        // Nine tenths, in whole numbers. In a label 179 pixels wide, a row with 162 inked pixels
        // gives 1620 against 1611 and is skipped, while one with 161 gives 1610 and is kept.
        // Without this the underline would fill the gaps.
        if (count * 10 >= image.width() * 9) {
            continue;
        }
        for (int x = 0; x < image.width(); ++x) {
            inked[x] = inked[x] || image.pixel(x, y) != background;
        }
    }
    QList<int> gaps;
    // The value -1 means that no ink has been met yet, so the left margin is not counted. Ink sets
    // it to 0 and blank columns count up: blank, ink, blank, blank, ink, ink, blank gives the
    // single gap 2. The right margin is left out because a gap is stored only when ink follows it.
    int run = -1;
    for (const bool ink : inked) {
        if (ink) {
            if (run > 0) {
                gaps.append(run);
            }
            run = 0;
        } else if (run >= 0) {
            ++run;
        }
    }
    return gaps;
}

}  // namespace

class TfTest : public QObject {
    Q_OBJECT

  public:
    explicit TfTest(RecordingReporter& reporter) : m_reporter(reporter) {}

  private slots:
    // Qt Test calls init() before and cleanup() after each test function, and for a test with data
    // around each row, so rows do not share a window.
    void init();
    void cleanup();

    void windowGeometry();
    void controlsAtStart_data();
    void controlsAtStart();
    void startState();
    void bevelsAreSingleLoweredLines();
    void picturesClearOnlyTheirCornerColour();
    void verdicts_data();
    void verdicts();
    void linkRowDecidesLinksAndLogo_data();
    void linkRowDecidesLinksAndLogo();
    void hintsOnlyAfterFoundOrCredits();
    void answerIsAnnouncedOnceSettled();
    void keyClickComesBeforeTheLookupAndIsCutOff();
    void everyKeyClicksChangesLookUp();
    void editHoldsAtMostTwentyCharacters();
    void pastedLineBreaksBecomeSpaces_data();
    void pastedLineBreaksBecomeSpaces();
    void editMenuIsRussian();
    void creditsInAndOut();
    void multiLineLabelsShowSeparateLines();
    void linkTextsHaveNoWideGaps_data();
    void linkTextsHaveNoWideGaps();
    void refusedFoundSoundStillShowsTheVerdict();
    void badLogoNumberShowsNoLogoAndReports();
    void firstBannerIsNeverPositionZero();
    void bannerNeverRepeatsAndLinkFollowsPicture();
    void twoBannersAlternateStrictly();
    void bannerTimer();
    void linksOpenTheirTargets();
    void keyboardPathInReadingOrder();
    void escapeAndCtrlQ();
    void focusMarkOnlyByKeyboard();

  private:
    // Key by key, as a user types; the test library's own typing knows ASCII alone.
    void type(const QString& text) {
        // Clearing changes the text as well, so the sound log is emptied after it. What the log
        // then holds comes from the typing alone.
        m_c->edtPhone->clear();
        m_sounds.played.clear();
        for (const QChar ch : text) {
            // The key code is unknown and the character travels as the event's text, which is how
            // Cyrillic letters get in. The window answers after each character, so a test sees the
            // answer to the complete text last.
            QTest::sendKeyEvent(QTest::Click, m_c->edtPhone, Qt::Key_unknown, QString(ch),
                                Qt::NoModifier);
        }
    }
    void makeWindow() {
        // The new window is complete before the assignment destroys the earlier one. Both count in
        // m_seeded, which is why startState relies on the single window from init().
        m_tf = std::make_unique<Tf>(
            TfServices{.sound = std::make_unique<FakeOutput>(m_sounds),
                       .opener = &m_opener,
                       .random = std::make_unique<ScriptedRandom>(m_script, m_seeded, m_bound),
                       .errors = SotoskopApplication::current(),
                       .lists =
                           [this] {
                               // The window calls this when it loads its lists and not while it is
                               // being built. m_lists is therefore consulted at that later moment,
                               // and the counter shows when and how often it happened.
                               ++m_listsRead;
                               return m_lists ? m_lists() : directory::builtinLists();
                           },
                       .banners = m_banners});
        // The pointers found in the previous window are dead by now, so the controls are looked up
        // again.
        m_c = std::make_unique<TfControls>(*m_tf);
    }

    RecordingReporter& m_reporter;
    // The window's fakes refer to this log and to the opener, script and counters below. They are
    // declared before m_tf and so are destroyed after it.
    SoundLog m_sounds;
    FakeOpener m_opener;
    std::deque<int> m_script;
    int m_seeded = 0;
    int m_bound = 0;
    // Left empty, it makes the window load the built-in lists.
    std::function<directory::StringList()> m_lists;
    int m_listsRead = 0;
    // Without a value the window uses its own nine banners; twoBannersAlternateStrictly sets a
    // shorter list.
    std::optional<BitmapList> m_banners;
    std::unique_ptr<Tf> m_tf;
    std::unique_ptr<TfControls> m_c;
    // The built-in media, as the window has them.
    const BitmapList m_gl1 = BitmapList::fromResources(u"GL1"_qs);
    // No output is given because the tests only read the bytes of the waves, to compare them with
    // what the window played.
    const WaveList m_wl1 = WaveList::fromResources(u"WL1"_qs, nullptr);
};

void TfTest::init() {
    m_reporter.boxes.clear();
    m_sounds = {};
    m_opener.opened.clear();
    m_script.clear();
    m_seeded = 0;
    m_bound = 0;
    m_lists = nullptr;
    m_listsRead = 0;
    m_banners.reset();
    // This comes last because the window seeds the generator and draws its first banner while it
    // is built. Resetting the script or the counters after it would lose what startState checks.
    makeWindow();
}

void TfTest::cleanup() {
    // The window goes while the fakes and the reporter are still there. From here until the next
    // makeWindow() the pointers in m_c must not be used.
    m_tf.reset();
}

void TfTest::windowGeometry() {
    QCOMPARE(m_tf->size(), QSize(644, 390));
    // Minimum and maximum both equal the size, so the user cannot resize the window and the fixed
    // positions in the rows below hold.
    QCOMPARE(m_tf->minimumSize(), QSize(644, 390));
    QCOMPARE(m_tf->maximumSize(), QSize(644, 390));
    QCOMPARE(m_tf->clientArea()->size(), QSize(638, 358));
    QCOMPARE(m_c->Panel1->geometry(), QRect(0, 0, 638, 358));
    QCOMPARE(m_tf->windowTitle(), u"Сотоскоп"_qs);
}

void TfTest::controlsAtStart_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shown");
    // Pixel height, then "bold" and "underline" where they apply; empty for controls without
    // text.
    QTest::addColumn<QString>("font");
    // A colour name, "window text", or empty for controls whose text colour is not ours to set.
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("hint");

    const QString site = u"www.kedr.example"_qs;
    const QString toSite = u"Перейти на сайт"_qs;
    const auto row = [](const char* name, QRect geometry, const QString& text, bool shown,
                        const char* font, const char* colour, const QString& hint = {}) {
        // The name is both the title of the row and the object name to search for, so a failure
        // names the control at once.
        QTest::newRow(name) << QString::fromLatin1(name) << geometry << text << shown
                            << QString::fromLatin1(font) << QString::fromLatin1(colour) << hint;
    };
    row("Label1", {16, 33, 260, 16}, u"Введите номер мобильного телефона:"_qs, true, "13 bold",
        "window text");
    row("edtPrefix", {21, 63, 38, 27}, u"+7"_qs, true, "16 bold", "");
    row("edtPhone", {65, 63, 211, 27}, {}, true, "16 bold", "");
    // The button is hidden but not idle: everyKeyClicksChangesLookUp takes its clicked signal as
    // the sign of a lookup.
    row("btnStart", {16, 105, 112, 25}, u"  Получить информацию"_qs, false, "11", "");
    row("LImage2", {282, 3, 178, 127}, {}, false, "", "");
    row("Label3", {16, 142, 101, 13}, u"Номер телефона:"_qs, true, "11 bold", "navy");
    row("lblPhone", {141, 142, 333, 13}, {}, true, "11 bold", "window text");
    row("Label4", {16, 161, 60, 13}, u"Оператор:"_qs, true, "11 bold", "navy");
    row("lblOpsos", {141, 161, 333, 13}, {}, true, "11", "window text");
    // The date's hint is off until a lookup finds a number.
    row("Label5", {16, 180, 110, 13}, u"Дата регистрации:"_qs, true, "11 bold", "navy");
    row("lblDate", {141, 180, 333, 13}, {}, true, "11", "window text");
    row("Label6", {16, 199, 43, 13}, u"Регион:"_qs, true, "11 bold", "navy");
    row("lblRegion", {141, 199, 333, 13}, {}, true, "11", "window text");
    row("lblLink1", {141, 218, 179, 15}, u"Официальный сайт Оператора"_qs, false,
        "11 bold underline", "blue", toSite);
    row("lblLink2", {141, 239, 287, 15}, u"Отправить SMS с официального сайта Оператора"_qs, false,
        "11 bold underline", "blue", toSite);
    // img1 and img2 occupy the same rectangle. Just one of them is shown: img1 normally and img2
    // with the credits.
    row("img1", {482, 17, 140, 187}, {}, true, "", "");
    row("img2", {482, 17, 140, 187}, {}, false, "", "", u"Автор программы"_qs);
    row("lblVersion", {480, 215, 140, 44}, u"Версия 3.0\n14.12.2010"_qs, true, "12", "grey");
    row("Label7", {483, 276, 143, 52}, u"Новая версия программы\nдоступна на сайте:"_qs, true, "11",
        "navy");
    row("lblSite", {515, 305, 108, 15}, site, true, "11 bold underline", "blue",
        u"Новая версия программы на сайте "_qs + site);
    row("LImage1", {9, 266, 468, 60}, {}, true, "", "");
    row("lblReklama", {11, 268, 466, 61}, {}, true, "", "");
    row("Bevel2", {8, 3, 468, 129}, {}, true, "", "");
    row("Bevel1", {9, 136, 467, 126}, {}, true, "", "");
    row("Bevel3", {480, 3, 146, 259}, {}, true, "", "");
    row("Bevel4", {9, 265, 468, 63}, {}, true, "", "");
}

void TfTest::controlsAtStart() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(bool, shown);
    QFETCH(QString, font);
    QFETCH(QString, colour);
    QFETCH(QString, hint);
    auto* control = m_c->Panel1->findChild<QWidget*>(name);
    QVERIFY2(control, qPrintable(name));
    // Geometry is relative to the parent, so the rectangles in the rows mean something only if the
    // control sits directly on Panel1.
    QCOMPARE(control->parentWidget(), m_c->Panel1);
    QCOMPARE(control->geometry(), geometry);
    // The window itself is not shown in this test, so isVisible() would be false for each control.
    // isVisibleTo() tells whether the control would appear together with the window.
    QCOMPARE(control->isVisibleTo(m_tf.get()), shown);
    QCOMPARE(control->toolTip(), hint);
    if (auto* label = qobject_cast<QLabel*>(control)) {
        QCOMPARE(label->text(), text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        QCOMPARE(edit->text(), text);
    } else if (auto* button = qobject_cast<QPushButton*>(control)) {
        QCOMPARE(button->text(), text);
    }

    if (!font.isEmpty()) {
        // QFontInfo describes the font really in use. If the built-in font were not available and
        // Qt chose another, the family would differ here, although the control's own QFont might
        // still carry the requested name.
        const QFontInfo info(control->font());
        QCOMPARE(info.family(), loadBuiltinFonts());
        // The first word of the column is the pixel height, so "11 bold underline" gives 11.
        QCOMPARE(info.pixelSize(), font.section(u' ', 0, 0).toInt());
        QCOMPARE(info.bold(), font.contains(u"bold"_qs));
        QCOMPARE(info.underline(), font.contains(u"underline"_qs));
    }
    if (!colour.isEmpty()) {
        const QMap<QString, QColor> colours = {
            {u"window text"_qs, m_tf->palette().color(QPalette::WindowText)},
            {u"navy"_qs, QColor(0, 0, 128)},
            {u"grey"_qs, QColor(128, 128, 128)},
            {u"blue"_qs, QColor(0, 0, 255)}};
        // A const map returns a default colour for an unknown key. Checking first makes a misspelt
        // name in a row fail as such and not as a wrong colour of the control.
        QVERIFY2(colours.contains(colour), qPrintable(colour));
        // A LinkLabel is asked for its own text colour; for the other controls it is read from the
        // palette.
        const auto* link = qobject_cast<LinkLabel*>(control);
        const QColor shown =
            link ? link->textColor() : control->palette().color(QPalette::WindowText);
        QCOMPARE(shown.rgb(), colours[colour].rgb());
    }
}

void TfTest::startState() {
    QCOMPARE(m_seeded, 1);
    QVERIFY(m_sounds.played.isEmpty());
    QVERIFY(m_c->Label5->toolTip().isEmpty());
    QVERIFY(m_c->lblDate->toolTip().isEmpty());
    QCOMPARE(m_c->img2->toolTip(), u"Автор программы"_qs);
    QVERIFY(!m_c->edtPrefix->isEnabled());
    QVERIFY(m_c->edtPrefix->isReadOnly());
    QCOMPARE(m_c->edtPrefix->focusPolicy(), Qt::NoFocus);
    QCOMPARE(m_c->edtPhone->maxLength(), 20);
    QCOMPARE(m_c->Timer1->interval(), 30000);
    QVERIFY(m_c->Timer1->isActive());
    // The banners are drawn from all nine.
    QCOMPARE(m_bound, 9);
    QCOMPARE(m_c->lblSite->Jump(), u"http://www.kedr.example/"_qs);

    // The first paint comes before the directory is loaded, and the load right after it.
    QCOMPARE(m_listsRead, 0);
    m_tf->show();
    // The load happens in the event loop after show(), so the comparison is repeated until it
    // holds or times out.
    QTRY_COMPARE(m_listsRead, 1);

    // The number edit has the focus; no other edit can take it.
    QVERIFY(QTest::qWaitForWindowActive(m_tf.get()));
    QCOMPARE(QApplication::focusWidget(), m_c->edtPhone);
    for (QWidget* w : m_tf->findChildren<QWidget*>()) {
        // Of the visible widgets that can take the focus, links and buttons pass; an enabled line
        // edit other than edtPhone fails.
        if (w != m_c->edtPhone && w->focusPolicy() != Qt::NoFocus && w->isVisibleTo(m_tf.get())) {
            QVERIFY2(!w->isEnabled() || qobject_cast<QLineEdit*>(w) == nullptr,
                     qPrintable(w->objectName()));
        }
    }
}

void TfTest::bevelsAreSingleLoweredLines() {
    for (const char* name : {"Bevel1", "Bevel2", "Bevel3", "Bevel4"}) {
        auto* bevel = m_tf->findChild<QFrame*>(QLatin1String(name));
        QVERIFY2(bevel, name);
        // The expected colours come from the bevel's own palette, so the test does not depend on
        // fixed colour values.
        const QRgb shaded = bevel->palette().color(QPalette::Dark).rgb();
        const QRgb lit = bevel->palette().color(QPalette::Light).rgb();
        const QRgb face = bevel->palette().color(QPalette::Window).rgb();
        const QImage image = bevel->grab().toImage();
        const int right = image.width() - 1;
        const int bottom = image.height() - 1;
        const int midX = image.width() / 2;
        const int midY = image.height() / 2;
        // Shaded top and left, lit bottom and right, and nothing drawn inside the line.
        QCOMPARE(image.pixel(midX, 0), shaded);
        QCOMPARE(image.pixel(0, midY), shaded);
        QCOMPARE(image.pixel(midX, bottom), lit);
        QCOMPARE(image.pixel(right, midY), lit);
        // These points lie one pixel inside the middle of each side. They must already have the
        // face colour, which limits the line to a width of one pixel.
        for (const QPoint inside : {QPoint(midX, 1), QPoint(1, midY), QPoint(midX, bottom - 1),
                                    QPoint(right - 1, midY)}) {
            QCOMPARE(image.pixel(inside), face);
        }
    }
}

void TfTest::picturesClearOnlyTheirCornerColour() {
    // The author's picture is read when the credits first show.
    QVERIFY(m_c->img2->pixmap().isNull());
    type(u"Автор"_qs);
    const std::pair<QLabel*, const char*> pictures[] = {{m_c->img1, ":/media/img1.bmp"},
                                                        {m_c->img2, ":/media/img2.bmp"}};
    for (const auto& [label, path] : pictures) {
        // In this format the source pixels read with an alpha of 255, so a pixel that was not
        // cleared can be compared directly with the ARGB pixel of the label.
        const QImage source =
            QImage::fromData(readResource(path), "BMP").convertToFormat(QImage::Format_RGB32);
        const QImage shown = label->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(shown.size(), source.size());
        // The bottom left pixel of the source gives the key colour. Each pixel of that colour must
        // be fully transparent, wherever it lies, and each other pixel opaque and unchanged.
        const QRgb key = source.pixel(0, source.height() - 1);
        int cleared = 0;
        for (int y = 0; y < source.height(); ++y) {
            for (int x = 0; x < source.width(); ++x) {
                const bool isKey = source.pixel(x, y) == key;
                cleared += isKey;
                QCOMPARE(qAlpha(shown.pixel(x, y)), isKey ? 0 : 255);
                if (!isKey) {
                    QCOMPARE(shown.pixel(x, y), source.pixel(x, y));
                }
            }
        }
        // The loop would also accept a picture of one single colour or one without the key
        // elsewhere. This makes sure that both cleared and kept pixels were compared.
        QVERIFY2(cleared > 0 && cleared < source.width() * source.height(), path);
    }
}

void TfTest::verdicts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("opsos");
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("date");
    QTest::addColumn<bool>("sound");

    // The leading 8 and the separators fall away, which leaves the ten digits 9538400000, shown as
    // +7 and the groups 953, 840 and 0000.
    QTest::newRow("found") << u"8 953 840-00-00"_qs << u"+7 953 840 0000"_qs
                           << u"ЗАО \"Енисейтелеком\""_qs << u"Красноярский край"_qs
                           << u"08.10.2010"_qs << true;
    // Operator and region arrive as one text in lblOpsos, while lblRegion and lblDate stay empty.
    // It still counts as found and plays the found sound.
    QTest::newRow("found, five fields")
        << u"9019675555"_qs << u"+7 901 967 5555"_qs
        << u"ЗАО \"Дельта Телеком\" Псковская область"_qs << QString() << QString() << true;
    // For a number outside the known ranges the ten digits stay together after +7. The number is
    // still shown, with the message in the operator's place.
    QTest::newRow("not found") << u"+7 900 123 45 67"_qs << u"+7 9001234567"_qs
                               << u"Неизвестный оператор (или некорректный номер телефона)"_qs
                               << QString() << QString() << false;
    // With too few digits there is no number to show, so the message takes its place in lblPhone
    // and the other three labels stay empty.
    QTest::newRow("no number") << u"+7 (912) 345"_qs << u"Указан некорректный номер телефона"_qs
                               << QString() << QString() << QString() << false;
    QTest::newRow("letters") << u"abc"_qs << u"Указан некорректный номер телефона"_qs << QString()
                             << QString() << QString() << false;
}

void TfTest::verdicts() {
    QFETCH(QString, text);
    QFETCH(QString, phone);
    QFETCH(QString, opsos);
    QFETCH(QString, region);
    QFETCH(QString, date);
    QFETCH(bool, sound);
    type(text);
    QCOMPARE(m_c->lblPhone->text(), phone);
    QCOMPARE(m_c->lblOpsos->text(), opsos);
    QCOMPARE(m_c->lblRegion->text(), region);
    QCOMPARE(m_c->lblDate->text(), date);
    QCOMPARE(m_c->lblVersion->text(), Tf::kVersionText);
    QVERIFY(m_c->img1->isVisibleTo(m_tf.get()));
    QVERIFY(!m_c->img2->isVisibleTo(m_tf.get()));
    // Each key press plays the click, wave 0, so only the last sound can tell a found number, wave
    // 2. The test for an empty list keeps back() from being called without an element.
    QCOMPARE(!m_sounds.played.isEmpty() && m_sounds.played.back() == m_wl1.wave(2), sound);

    // Deleting the whole text leaves the panel empty and silent.
    m_sounds.played.clear();
    m_c->edtPhone->selectAll();
    QTest::keyClick(m_c->edtPhone, Qt::Key_Delete);
    for (QLabel* label : {m_c->lblPhone, m_c->lblOpsos, m_c->lblRegion, m_c->lblDate}) {
        QVERIFY(label->text().isEmpty());
    }
    QVERIFY(!m_c->lblLink1->isVisibleTo(m_tf.get()));
    QVERIFY(!m_c->LImage2->isVisibleTo(m_tf.get()));
    // One Delete removes the selected text and plays one click. A second entry would mean that the
    // emptied edit was treated as a found number.
    QCOMPARE(m_sounds.played, QList<QByteArray>{m_wl1.wave(0)});
}

void TfTest::linkRowDecidesLinksAndLogo_data() {
    QTest::addColumn<QString>("linkLine");
    QTest::addColumn<bool>("link1");
    QTest::addColumn<bool>("link2");
    QTest::addColumn<int>("logo");

    // Logo numbers in the link row count from 1 and ListIndex() from 0, so 10 is expected as 9 and
    // 31 as 30. In this column -1 means that no logo is shown, be it for an empty field, a missing
    // row or a number out of range.
    QTest::newRow("both links, logo 10")
        << u";http://a.example/;http://b.example/;10"_qs << true << true << 9;
    QTest::newRow("SMS link only") << u";;http://b.example/;"_qs << false << true << -1;
    QTest::newRow("site link only, logo 1") << u";http://a.example/;;1"_qs << true << false << 0;
    QTest::newRow("neither, logo 31") << u";;;31"_qs << false << false << 30;
    QTest::newRow("no link row") << QString() << false << false << -1;
    QTest::newRow("logo out of range") << u";http://a.example/;;32"_qs << true << false << -1;
}

void TfTest::linkRowDecidesLinksAndLogo() {
    QFETCH(QString, linkLine);
    QFETCH(bool, link1);
    QFETCH(bool, link2);
    QFETCH(int, logo);
    // An empty linkLine gives a list without a row, which is a different case from a row with
    // empty fields. Otherwise the row starts with the operator and region of 9538400000, the
    // number typed below.
    const std::string links =
        linkLine.isEmpty()
            ? std::string()
            : text::cp1251FromUtf8(
                  (u"ЗАО \"Енисейтелеком\" Красноярский край"_qs + linkLine).toStdString());
    // The text is captured by value, so the function does not depend on this local when the window
    // calls it. init() removes it again for the next row.
    m_lists = [links] { return withLinks(links); };
    makeWindow();

    type(u"9538400000"_qs);
    QCOMPARE(m_c->lblOpsos->text(), u"ЗАО \"Енисейтелеком\""_qs);
    QCOMPARE(m_c->lblLink1->isVisibleTo(m_tf.get()), link1);
    QCOMPARE(m_c->lblLink2->isVisibleTo(m_tf.get()), link2);
    QCOMPARE(m_c->LImage2->isVisibleTo(m_tf.get()), logo >= 0);
    // The position is compared only when a logo is shown; for a hidden one this test expects
    // nothing of ListIndex().
    if (logo >= 0) {
        QCOMPARE(m_c->LImage2->ListIndex(), logo);
    }
    if (link1) {
        QCOMPARE(m_c->lblLink1->Jump(), u"http://a.example/"_qs);
    }
    if (link2) {
        QCOMPARE(m_c->lblLink2->Jump(), u"http://b.example/"_qs);
    }
    QCOMPARE(m_sounds.played.back(), m_wl1.wave(2));
    // A logo number out of range, such as 32, is passed over without a box. Text that is no number
    // is reported, as badLogoNumberShowsNoLogoAndReports checks.
    QVERIFY(m_reporter.boxes.isEmpty());
}

void TfTest::hintsOnlyAfterFoundOrCredits() {
    const QString hint = u"Дата регистрации компании"_qs;
    const struct {
        QString text;
        bool on;
    } steps[] = {{u"9538400000"_qs, true},
                 {u"9001234567"_qs, false},
                 {u"x"_qs, false},
                 {u"Вирон"_qs, true},
                 {QString(), false}};
    // The steps run in one window, so a step with no hint also shows that the hint of the step
    // before was taken away. The last one types nothing and leaves the edit as type() cleared it.
    for (const auto& step : steps) {
        type(step.text);
        QCOMPARE(m_c->Label5->toolTip(), step.on ? hint : QString());
        QCOMPARE(m_c->lblDate->toolTip(), step.on ? hint : QString());
    }
}

// Typing fast is answered once, after the text has rested, with what the panel shows; an
// emptied edit shows nothing, and nothing is said.
void TfTest::answerIsAnnouncedOnceSettled() {
    auto* announcer = m_tf->findChild<Announcer*>();
    QVERIFY(announcer);
    QSignalSpy announced(announcer, &Announcer::announced);
    const QString invalid = u"Указан некорректный номер телефона"_qs;
    // A text that could still become a number is told it is none only after a longer pause.
    const struct {
        QString text;
        QString spoken;
        bool unfinished;
    } answers[] = {
        {u"9538400000"_qs, u"+7 953 840 0000, ЗАО \"Енисейтелеком\", Красноярский край"_qs, false},
        // Grouped as a found number is, though the panel shows the ten digits together.
        {u"9001234567"_qs,
         u"+7 900 123 4567, Неизвестный оператор (или некорректный номер телефона)"_qs, false},
        {u"912 34-5"_qs, invalid, true},
        {u"author"_qs, u"(\u0441) Кедров, Игорь Валентинович, kedrov@kedr.example"_qs, false},
        {u"abc"_qs, invalid, false},
        {u"9538400000"_qs, u"+7 953 840 0000, ЗАО \"Енисейтелеком\", Красноярский край"_qs, false},
        {u"+7 (912) 345"_qs, invalid, false},
        {u"author"_qs, u"(\u0441) Кедров, Игорь Валентинович, kedrov@kedr.example"_qs, false},
        {u"12345678901"_qs, invalid, false},
    };
    for (const auto& [text, spoken, unfinished] : answers) {
        announced.clear();
        type(text);
        // The answer is spoken from the event loop after a pause, so straight after typing nothing
        // may have been announced.
        QCOMPARE(announced.size(), 0);
        if (unfinished) {
            // An unfinished text has to stay silent for 1500 ms, while the others are given 600 ms
            // and may then be announced already. Both have up to ten seconds for the announcement
            // itself.
            QVERIFY2(!announced.wait(1500), qPrintable(text));
        } else {
            QTest::qWait(600);
        }
        // Exactly one is expected although ten or more keys may have been pressed: each change
        // before the pause replaces the answer that was waiting.
        QTRY_COMPARE_WITH_TIMEOUT(announced.size(), 1, 10000);
        QCOMPARE(announced.front().front().toString(), spoken);
    }
    QTest::qWait(700);
    // The spy was last emptied before the final row, so a count of 1 means that nothing followed
    // that row's announcement.
    QCOMPARE(announced.size(), 1);

    // The same answer again is not told again; an emptied edit says nothing and forgets it.
    QTest::keyClick(m_c->edtPhone, Qt::Key_Space);
    QVERIFY(!announced.wait(2500));
    m_c->edtPhone->clear();
    QVERIFY(!announced.wait(700));
    QVERIFY(announcer->text().isEmpty());
    type(u"12345678901"_qs);
    // The spy still holds the announcement of the last row, so the same answer told once more
    // brings the count to 2. It is told again because emptying the edit made the announcer forget
    // it.
    QTRY_COMPARE_WITH_TIMEOUT(announced.size(), 2, 10000);
}

void TfTest::keyClickComesBeforeTheLookupAndIsCutOff() {
    QTest::keyClicks(m_c->edtPhone, u"953840000"_qs);
    // Nine digits are in the edit by now. Emptying the log here leaves only the sounds of the
    // tenth key, the one that completes the number.
    m_sounds.played.clear();
    QTest::keyClick(m_c->edtPhone, Qt::Key_0);
    // The click starts first; the found sound of the same key replaces it.
    QCOMPARE(m_sounds.played, (QList<QByteArray>{m_wl1.wave(0), m_wl1.wave(2)}));
    QCOMPARE(m_c->lblPhone->text(), u"+7 953 840 0000"_qs);
}

void TfTest::everyKeyClicksChangesLookUp() {
    int lookups = 0;
    // A lookup is counted by the clicked signal of the hidden button, which makes it visible to
    // the test without looking at the labels.
    connect(m_tf->findChild<QPushButton*>(u"btnStart"_qs), &QPushButton::clicked, this,
            [&lookups] { ++lookups; });
    // Ctrl+A is two key-downs, the Control key's and the letter's.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int clicks;
        int lookups;
    } keys[] = {{Qt::Key_9, Qt::NoModifier, 1, 1},      {Qt::Key_Left, Qt::NoModifier, 1, 0},
                {Qt::Key_Shift, Qt::NoModifier, 1, 0},  {Qt::Key_Home, Qt::NoModifier, 1, 0},
                {Qt::Key_Delete, Qt::NoModifier, 1, 1}, {Qt::Key_Backspace, Qt::NoModifier, 1, 0},
                {Qt::Key_A, Qt::ControlModifier, 2, 0}};
    // The rows share one edit and build on each other. The 9 is typed, Home places the cursor
    // before it and Delete removes it, which is a change. Backspace then finds an empty edit, so
    // it clicks but causes no lookup.
    for (const auto& k : keys) {
        m_sounds.played.clear();
        lookups = 0;
        QTest::keyClick(m_c->edtPhone, k.key, k.modifiers);
        QCOMPARE(m_sounds.played.size(), k.clicks);
        QCOMPARE(lookups, k.lookups);
    }
    // A held key repeats, and every repeat clicks.
    m_sounds.played.clear();
    // The event is built by hand because its last argument marks it as an automatic repeat, which
    // keyClick() does not do.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(m_c->edtPhone, &repeat);
    QCOMPARE(m_sounds.played.size(), 1);
}

void TfTest::editHoldsAtMostTwentyCharacters() {
    // Of the 24 characters typed, the last four are dropped.
    type(u"123456789012345678901234"_qs);
    QCOMPARE(m_c->edtPhone->text(), u"12345678901234567890"_qs);

    m_c->edtPhone->setText(u"8 953 840"_qs);
    // The cursor goes behind the text without selecting it, so the paste appends. Nine characters
    // are there, which leaves room for eleven: "-00-00 and " with its final space.
    m_c->edtPhone->end(false);
    QGuiApplication::clipboard()->setText(u"-00-00 and more text"_qs);
    m_c->edtPhone->paste();
    QCOMPARE(m_c->edtPhone->text(), u"8 953 840-00-00 and "_qs);
    // The letters behind the digits do not keep the number from being found.
    QCOMPARE(m_c->lblPhone->text(), u"+7 953 840 0000"_qs);
}

void TfTest::pastedLineBreaksBecomeSpaces_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("held");

    // The pair CR LF becomes one space, so the pasted number reads as if it had been typed on one
    // line.
    QTest::newRow("CR LF, Ctrl+V")
        << u"Ctrl+V"_qs << u"+7 953\r\n840-00-00"_qs << u"+7 953 840-00-00"_qs;
    QTest::newRow("LF, Shift+Insert")
        << u"Shift+Insert"_qs << u"953\n840 00 00"_qs << u"953 840 00 00"_qs;
    QTest::newRow("tab and CR, the menu's Paste")
        << u"menu"_qs << u"953\t840\r00 00"_qs << u"953 840 00 00"_qs;
    // Each separator gives a space of its own, so two line separators in a row leave two spaces in
    // the held text.
    QTest::newRow("paragraph and line separators, dropped")
        << u"drop"_qs << u"953\u2029840\u2028\u202800 00"_qs << u"953 840  00 00"_qs;
    // Counted before the spaces, the line breaks would take two places each.
    QTest::newRow("twenty characters after the spaces")
        << u"Ctrl+V"_qs << u"+7 953\r\n840-00-00\r\nдалее"_qs << u"+7 953 840-00-00 дал"_qs;
}

// A number copied across two lines shows as one line and is found.
void TfTest::pastedLineBreaksBecomeSpaces() {
    QFETCH(QString, how);
    QFETCH(QString, pasted);
    QFETCH(QString, held);
    QLineEdit* edit = m_c->edtPhone;
    m_tf->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_tf.get()));
    QGuiApplication::clipboard()->setText(pasted);
    if (how == u"Ctrl+V"_qs) {
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    } else if (how == u"Shift+Insert"_qs) {
        QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
    } else if (how == u"menu"_qs) {
        // The event goes to the edit directly and returns while the menu is still open, which lets
        // the next line find it as the active popup.
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(4, 4),
                                edit->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(edit, &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        const QList<QAction*> actions = menu->actions();
        // The item is found by how its text begins, because a shortcut may follow after a tab. The
        // ampersand marks the access key and is part of the text.
        const auto paste = std::find_if(actions.begin(), actions.end(), [](QAction* action) {
            return action->text().startsWith(u"В&ставить"_qs);
        });
        QVERIFY(paste != actions.end());
        (*paste)->trigger();
        // Triggering an action from code does not close the menu, and an open popup would stay in
        // the way of what follows.
        menu->close();
    } else {
        QMimeData data;
        data.setText(pasted);
        // The edit gets the enter event before the drop, as in a real drag. Both events only point
        // to data, so it must live until the second one has been handled.
        QDragEnterEvent enter(QPoint(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
        QDropEvent drop(QPointF(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &drop);
    }
    QCOMPARE(edit->text(), held);
    QCOMPARE(m_c->lblPhone->text(), u"+7 953 840 0000"_qs);
}

void TfTest::editMenuIsRussian() {
    auto* edit = m_c->edtPhone;
    // The edit creates this menu for the caller, who has to delete it; the unique_ptr does so.
    std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            // The shortcuts shown beside the texts are the platform's own.
            texts.append(action->text().section(u'\t', 0, 0));
        }
    }
    QCOMPARE(texts,
             (QStringList{u"&Отменить действие"_qs, u"&Повторить действие"_qs, u"&Вырезать"_qs,
                          u"&Копировать"_qs, u"В&ставить"_qs, u"Удалить"_qs, u"Выделить всё"_qs}));
}

void TfTest::creditsInAndOut() {
    // Each incomplete beginning is no number; the complete word is the credits, with sound.
    const QString word = u"Автор"_qs;
    // The word has five letters, so the loop types its beginnings of one to four letters and
    // leaves out the whole word.
    for (int i = 1; i < word.size(); ++i) {
        type(word.left(i));
        QCOMPARE(m_c->lblPhone->text(), Tf::kInvalidNumber);
        QVERIFY(m_c->img1->isVisibleTo(m_tf.get()));
    }
    const struct {
        QString text;
    } triggers[] = {{u"АВТОР"_qs},
                    {u"Автор"_qs},
                    {u"viron 9538400000"_qs},
                    {u"8 951 627 38 40"_qs},
                    {u"+7-903-741-92-65"_qs},
                    {u"xx author!"_qs}};
    // Case and separators make no difference, and a trigger may stand amid other text, as in "xx
    // author!". Two of the triggers are phone numbers, for which the credits take the place of an
    // answer.
    for (const auto& t : triggers) {
        type(t.text);
        QVERIFY2(!m_c->img1->isVisibleTo(m_tf.get()), qPrintable(t.text));
        QVERIFY(m_c->img2->isVisibleTo(m_tf.get()));
        QCOMPARE(m_c->lblVersion->text(),
                 u"(с) Кедров\nИгорь Валентинович\nkedrov@kedr.example"_qs);
        QVERIFY(m_c->lblPhone->text().isEmpty());
        QVERIFY(m_c->lblOpsos->text().isEmpty());
        QVERIFY(!m_c->LImage2->isVisibleTo(m_tf.get()));
        QCOMPARE(m_sounds.played.back(), m_wl1.wave(2));
    }
    // The с of the copyright sign is the Cyrillic letter.
    QVERIFY(Tf::kCreditsText.startsWith(u"(\u0441) "_qs));

    // A further letter keeps the credits, with the sound again; deleting one leaves them.
    m_sounds.played.clear();
    QTest::keyClick(m_c->edtPhone, Qt::Key_X);
    QVERIFY(m_c->img2->isVisibleTo(m_tf.get()));
    QCOMPARE(m_sounds.played.back(), m_wl1.wave(2));
    type(u"Автор"_qs);
    // Four letters are left, so the text is an incorrect number again: picture, version text and
    // message all return to that state.
    QTest::keyClick(m_c->edtPhone, Qt::Key_Backspace);
    QVERIFY(m_c->img1->isVisibleTo(m_tf.get()));
    QVERIFY(!m_c->img2->isVisibleTo(m_tf.get()));
    QCOMPARE(m_c->lblVersion->text(), Tf::kVersionText);
    QCOMPARE(m_c->lblPhone->text(), Tf::kInvalidNumber);
}

void TfTest::multiLineLabelsShowSeparateLines() {
    auto* version = m_c->lblVersion;
    auto* notice = m_c->Label7;
    // Each band is one line of text, so a count of 1 would mean that the two lines touch or that
    // one is missing.
    QCOMPARE(inkRowsOf(version).bands, 2);
    QCOMPARE(inkRowsOf(notice).bands, 2);
    type(u"Автор"_qs);
    const InkRows credits = inkRowsOf(version);
    // The credits put three lines into a label that otherwise holds two, at the same height. The
    // last line is the one that could be cut off, hence the check of the last row.
    QCOMPARE(credits.bands, 3);
    QVERIFY(credits.lastRowClear);
}

void TfTest::linkTextsHaveNoWideGaps_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("lblLink1") << u"lblLink1"_qs;
    QTest::newRow("lblLink2") << u"lblLink2"_qs;
}

// Letters of the bold link font stand one or two blank columns apart; only a word space is
// wider. The bitmap of "ф" at this size is narrower than its advance: set flush left, it would
// leave three blank columns before "и".
void TfTest::linkTextsHaveNoWideGaps() {
    QFETCH(QString, name);
    type(u"9538400000"_qs);
    auto* link = m_c->Panel1->findChild<LinkLabel*>(name);
    QVERIFY(link && link->isVisibleTo(m_tf.get()));
    QStringList gaps;
    qsizetype wide = 0;
    for (const int gap : gapsOf(link)) {
        gaps.append(QString::number(gap));
        // A gap of up to two columns lies between letters; a wider one has to be a word space. The
        // text of lblLink1 has two spaces, so exactly two wide gaps are expected there. The list
        // of gaps only feeds the failure message.
        wide += gap > 2 ? 1 : 0;
    }
    QVERIFY2(wide == link->text().count(u' '),
             qPrintable(u"blank columns between the inked ones: "_qs + gaps.join(u' ')));
}

void TfTest::refusedFoundSoundStillShowsTheVerdict() {
    QTest::keyClicks(m_c->edtPhone, u"953840000"_qs);
    // The first nine keys were played normally. Emptying the boxes and refusing from here on
    // limits the errors to those of the tenth key.
    m_reporter.boxes.clear();
    m_sounds.refuse = true;
    QTest::keyClick(m_c->edtPhone, Qt::Key_0);
    QCOMPARE(m_c->lblPhone->text(), u"+7 953 840 0000"_qs);
    QCOMPARE(m_c->lblRegion->text(), u"Красноярский край"_qs);
    // The logo is there as well, so neither refusal stopped the window from showing the complete
    // answer.
    QVERIFY(m_c->LImage2->isVisibleTo(m_tf.get()));
    // One box for the key click, one for the found sound.
    QCOMPARE(m_reporter.boxes.size(), 2);
    for (const RecordingReporter::Box& box : m_reporter.boxes) {
        QCOMPARE(box.title, u"Сотоскоп"_qs);
        QCOMPARE(box.text, u"System Error.  Code: 5.\r\nAccess is denied."_qs);
    }
}

void TfTest::badLogoNumberShowsNoLogoAndReports() {
    m_lists = [] {
        return withLinks(
            text::cp1251FromUtf8("ЗАО \"Енисейтелеком\" Красноярский край;http://a.example/;;1x"));
    };
    // The window made by init() does not know this link row, so a new one is built after m_lists
    // is set.
    makeWindow();
    type(u"9538400000"_qs);
    QVERIFY(!m_c->LImage2->isVisibleTo(m_tf.get()));
    QVERIFY(m_c->lblLink1->isVisibleTo(m_tf.get()));
    QCOMPARE(m_c->lblDate->text(), u"08.10.2010"_qs);
    QCOMPARE(m_sounds.played.back(), m_wl1.wave(2));
    // The logo field is read when the complete number finds its row, so the nine keys before it
    // add no box. Links, date and sound are not held up by the bad field.
    QCOMPARE(m_reporter.boxes.size(), 1);
    QCOMPARE(m_reporter.boxes[0].text, u"'1x' is not a valid integer value."_qs);
}

void TfTest::firstBannerIsNeverPositionZero() {
    // The script must be filled before the window is built, because the first banner is drawn
    // during that. The three zeros are turned down and 5 is taken.
    m_script = {0, 0, 0, 5};
    makeWindow();
    QCOMPARE(m_c->LImage1->ListIndex(), 5);
    QCOMPARE(m_c->lblReklama->Jump(), m_gl1.Description(5));
}

void TfTest::bannerNeverRepeatsAndLinkFollowsPicture() {
    // With no script the fake hands out 0, which is refused for the first banner, and then 1.
    QCOMPARE(m_c->LImage1->ListIndex(), 1);
    // The window shows 1, so both ones are skipped and 6 is taken. The next draw skips 6 and takes
    // 0, which is barred only at the start. The last draw takes 8.
    m_script = {1, 1, 6, 6, 0, 8};
    m_tf->ShowBanner();
    QCOMPARE(m_c->LImage1->ListIndex(), 6);
    // The timer's handler is called directly, so the test does not wait for the 30 seconds of the
    // real timer.
    m_tf->Timer1Timer();
    QCOMPARE(m_c->LImage1->ListIndex(), 0);
    QCOMPARE(m_c->lblReklama->Jump(), m_gl1.Description(0));
    m_tf->Timer1Timer();
    QCOMPARE(m_c->LImage1->ListIndex(), 8);
    QCOMPARE(m_c->lblReklama->Jump(), m_gl1.Description(8));
    QCOMPARE(m_c->lblReklama->accessibleName(),
             u"Баннер: Мы ищем программистов! — открыть сайт"_qs);
    // A script of one number must differ from the banner shown. Otherwise it is skipped and the
    // draw goes on with the fake's own counting.
    m_script = {5};
    m_tf->Timer1Timer();
    QCOMPARE(m_c->lblReklama->accessibleName(), u"Баннер: Программы на заказ — открыть сайт"_qs);
    m_script = {8};
    m_tf->Timer1Timer();

    QTest::mouseClick(m_c->lblReklama, Qt::LeftButton, {}, {100, 30});
    // The click opens the target of the banner now shown, and the earlier changes of banner opened
    // nothing.
    QCOMPARE(m_opener.opened, QStringList{m_gl1.Description(8)});
}

void TfTest::twoBannersAlternateStrictly() {
    m_banners = BitmapList({{m_gl1.picture(0), 0, u"http://zero.example/"_qs},
                            {m_gl1.picture(1), 1, u"http://one.example/"_qs}});
    makeWindow();
    // The window starts on position 1, because the first draw of 0 is refused. Set back to 0, the
    // next draws are 0, skipped as the banner shown, and then 1, so the loop begins with 1.
    m_c->LImage1->setListIndex(0);
    // The generator's own sequence: 0, 1, 0, 1, ... is filtered to strict alternation.
    for (int i = 0; i < 6; ++i) {
        m_tf->ShowBanner();
        QCOMPARE(m_c->LImage1->ListIndex(), i % 2 == 0 ? 1 : 0);
        QCOMPARE(m_c->lblReklama->Jump(),
                 i % 2 == 0 ? u"http://one.example/"_qs : u"http://zero.example/"_qs);
    }
    // Banners without words of their own are named by what a click does.
    QCOMPARE(m_c->lblReklama->accessibleName(), u"Баннер — открыть сайт"_qs);
}

void TfTest::bannerTimer() {
    QSignalSpy ticks(m_c->Timer1, &QTimer::timeout);
    const int before = m_c->LImage1->ListIndex();
    const int remaining = m_c->Timer1->remainingTime();
    // Typing leaves the rotation alone: the banner stays and the period is not restarted.
    type(u"9538400000"_qs);
    QCOMPARE(m_c->LImage1->ListIndex(), before);
    // A restart would put the remaining time back to the full period, whereas a timer left alone
    // can only have the same or less.
    QVERIFY(m_c->Timer1->remainingTime() <= remaining);
    // Changing the interval of a running timer starts it again with the new period, so a tick
    // comes within milliseconds.
    m_c->Timer1->setInterval(5);
    QVERIFY(ticks.wait(1000));
    QVERIFY(m_c->LImage1->ListIndex() != before);
}

void TfTest::linksOpenTheirTargets() {
    type(u"9538400000"_qs);
    m_tf->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_tf.get()));
    QTest::mouseClick(m_c->lblLink1, Qt::LeftButton);
    QTest::mouseClick(m_c->lblLink2, Qt::LeftButton);
    QTest::mouseClick(m_c->lblSite, Qt::LeftButton);
    QCOMPARE(m_opener.opened,
             (QStringList{m_c->lblLink1->Jump(), m_c->lblLink2->Jump(), m_c->lblSite->Jump()}));
    // All three links were clicked. lblLink1 and lblSite change from blue to purple, but lblLink2
    // keeps its blue.
    QCOMPARE(m_c->lblLink1->textColor(), QColor(128, 0, 128));
    QCOMPARE(m_c->lblLink2->textColor(), QColor(0, 0, 255));
    QCOMPARE(m_c->lblSite->textColor(), QColor(128, 0, 128));
    QCOMPARE(m_c->lblReklama->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(m_c->lblReklama->toolTip().isEmpty());
    // The logo is a picture, so the operator's name is what a screen reader can say about it.
    QCOMPARE(m_c->LImage2->accessibleName(), m_c->lblOpsos->text());
    QVERIFY(!m_c->lblReklama->accessibleName().isEmpty());
}

// Tab goes the way the eye reads: the number, the operator's two links, the maker's site, the
// banner, then minimise and close; Shift+Tab back. Hidden links are passed over. Enter and
// Space open the focused link through the opener.
void TfTest::keyboardPathInReadingOrder() {
    m_tf->show();
    QVERIFY(QTest::qWaitForWindowActive(m_tf.get()));
    QWidget* minimise = m_tf->minimiseButton();
    QWidget* close = m_tf->closeButton();
    QTest::keyClick(m_c->edtPhone, Qt::Key_Tab);
    // No number has been looked up yet, so the operator's two links are hidden and Tab goes
    // straight from the edit to the site link. Escape then returns the focus to the edit, where
    // the path below begins.
    QCOMPARE(QApplication::focusWidget(), m_c->lblSite);
    QTest::keyClick(m_c->lblSite, Qt::Key_Escape);

    type(u"9538400000"_qs);
    const QList<QWidget*> path = {m_c->edtPhone,   m_c->lblLink1, m_c->lblLink2, m_c->lblSite,
                                  m_c->lblReklama, minimise,      close,         m_c->edtPhone};
    // Each key goes to the widget that has the focus, as from a real keyboard. The walk begins at
    // entry 1 because the edit has the focus already, and its last entry is the edit again, which
    // shows that Tab wraps round.
    for (qsizetype i = 1; i < path.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), path[i]);
    }
    // The forward walk ended on the last entry, so the way back begins with the one before it, the
    // close button. It ends on the edit, from which the first Tab of the next loop reaches
    // lblLink1.
    for (qsizetype i = path.size() - 2; i >= 0; --i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), path[i]);
    }
    // Tab moves, it does not type: the number and its answer stay.
    QCOMPARE(m_c->edtPhone->text(), u"9538400000"_qs);

    m_opener.opened.clear();
    const struct {
        LinkLabel* link;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } presses[] = {{m_c->lblLink1, Qt::Key_Return, Qt::NoModifier},
                   {m_c->lblLink2, Qt::Key_Space, Qt::NoModifier},
                   {m_c->lblSite, Qt::Key_Enter, Qt::KeypadModifier},
                   {m_c->lblReklama, Qt::Key_Return, Qt::NoModifier}};
    QStringList expected;
    for (const auto& press : presses) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), press.link);
        QTest::keyClick(press.link, press.key, press.modifiers);
        expected.append(press.link->Jump());
    }
    QCOMPARE(m_opener.opened, expected);
    // Empty targets would match on both sides of the comparison above, so it is also checked that
    // none of them is empty.
    QVERIFY(!expected.contains(QString()));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(minimise, Qt::Key_Space);
    // The window may be minimised only after some events have been handled, so the state is
    // polled.
    QTRY_VERIFY(m_tf->isMinimized());
}

void TfTest::escapeAndCtrlQ() {
    m_tf->show();
    QVERIFY(QTest::qWaitForWindowActive(m_tf.get()));
    type(u"9538400000"_qs);
    for (QWidget* from : QList<QWidget*>{m_c->lblLink2, m_c->lblReklama, m_tf->closeButton()}) {
        // The focus is set with the reason Tab, so the control is in the state that the keyboard
        // would bring about.
        from->setFocus(Qt::TabFocusReason);
        QVERIFY(from->hasFocus());
        QTest::keyClick(from, Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), m_c->edtPhone);
    }
    // Escape in the edit changes nothing but clicks, as any key there does.
    m_sounds.played.clear();
    QTest::keyClick(m_c->edtPhone, Qt::Key_Escape);
    QCOMPARE(m_c->edtPhone->text(), u"9538400000"_qs);
    // Escape is a key press like the others, so the edit clicks once, and the number stays.
    QCOMPARE(m_sounds.played.size(), 1);

    m_c->lblSite->setFocus(Qt::TabFocusReason);
    QTest::keyClick(m_c->lblSite, Qt::Key_Q, Qt::ControlModifier);
    QTRY_VERIFY(!m_tf->isVisible());
    // The closed window is destroyed before the next one is built; makeWindow() alone would do
    // this in the opposite order. The new window is needed to try Ctrl+Q from the edit too.
    m_tf.reset();
    makeWindow();
    m_tf->show();
    QVERIFY(QTest::qWaitForWindowActive(m_tf.get()));
    QTest::keyClick(m_c->edtPhone, Qt::Key_Q, Qt::ControlModifier);
    QTRY_VERIFY(!m_tf->isVisible());
}

// Clicks leave the window looking exactly as before; the keyboard's focus shows a mark round
// the focused control.
void TfTest::focusMarkOnlyByKeyboard() {
    m_tf->show();
    QVERIFY(QTest::qWaitForWindowActive(m_tf.get()));
    type(u"9538400000"_qs);
    // The edit's caret blinks; only the rest of the window is compared.
    const auto shot = [this] {
        QImage image = m_tf->grab().toImage();
        // The edit's rectangle is mapped to the window's coordinates and painted black in each
        // picture, so it is equal in all of them.
        const QRect edit(m_c->edtPhone->mapTo(m_tf.get(), QPoint()), m_c->edtPhone->size());
        QPainter(&image).fillRect(edit, Qt::black);
        return image;
    };
    const QImage before = shot();
    QTest::mouseClick(m_c->lblReklama, Qt::LeftButton, {}, {100, 30});
    QTest::mouseClick(m_c->edtPhone, Qt::LeftButton);
    // One opened link shows that the click reached the banner. Without this the pictures could be
    // equal merely because nothing had happened. The second click put the focus back in the edit,
    // where it was at first.
    QCOMPARE(m_opener.opened.size(), 1);
    QVERIFY(shot() == before);

    // Three steps back lead from the edit over close and minimise to the banner. Now the focus
    // arrives by keyboard, so the mark must appear.
    QTest::keyClick(m_c->edtPhone, Qt::Key_Backtab);
    QTest::keyClick(m_tf->closeButton(), Qt::Key_Backtab);
    QTest::keyClick(m_tf->minimiseButton(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), m_c->lblReklama);
    const QImage marked = shot();
    const QRect banner(m_c->lblReklama->mapTo(m_tf.get(), QPoint()), m_c->lblReklama->size());
    int changed = 0;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            if (before.pixel(x, y) != marked.pixel(x, y)) {
                // A changed pixel must lie in the banner but outside the same rectangle drawn in
                // by one pixel on each side. That leaves the outermost ring as the only place for
                // the mark.
                QVERIFY2(banner.contains(x, y) && !banner.adjusted(1, 1, -1, -1).contains(x, y),
                         qPrintable(u"changed at %1, %2"_qs.arg(x).arg(y)));
                ++changed;
            }
        }
    }
    // The longest side of the ring has as many pixels as the banner is wide, so more changes than
    // that cannot come from a single side.
    QVERIFY(changed > banner.width());
}

int main(int argc, char** argv) {
    auto reporter = std::make_unique<RecordingReporter>();
    // The application takes over the reporter in the next line. The reference is taken first and
    // stays valid, since moving the pointer does not move the object.
    RecordingReporter& boxes = *reporter;
    SotoskopApplication application(argc, argv, std::move(reporter));
    // The test holds pictures and waves read from resources, so it is built after the application.
    // It is also destroyed before it, while the reporter it refers to still exists.
    TfTest test(boxes);
    return QTest::qExec(&test, argc, argv);
}

#include "TfTest.moc"
