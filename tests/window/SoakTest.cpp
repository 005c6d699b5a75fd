#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

#include <unistd.h>

#include "BitmapList.h"
#include "BuiltinLists.h"
#include "Cp1251.h"
#include "Directory.h"
#include "ErrorReporter.h"
#include "LinkLabel.h"
#include "LinkOpener.h"
#include "ListImage.h"
#include "RandomSource.h"
#include "SotoskopApplication.h"
#include "SoundOutput.h"
#include "TfControls.h"
#include "Unit1.h"

#if defined(__SANITIZE_ADDRESS__)
// GCC defines the macro tested above, while Clang answers through __has_feature. That test is
// nested because a compiler without __has_feature could not parse the call.
#define SOTOSKOP_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOTOSKOP_UNDER_ASAN 1
#endif
#endif

namespace {

#ifdef SOTOSKOP_UNDER_ASAN
// AddressSanitizer holds freed memory back for a while, so the resident size says nothing
// about leaks there; LeakSanitizer watches them instead.
constexpr bool kUnderAsan = true;
#else
constexpr bool kUnderAsan = false;
#endif

// SOTOSKOP_SOAK_EVENTS sets another count, for runs under valgrind.
constexpr int kDefaultEvents = 100000;

// Room for the allocator's slack; a leak of a dozen bytes per event goes over it. The edit's
// undo history, some 40 bytes per edit until its text is set anew, is cleared as it goes.
constexpr long kRssGrowthLimitKb = 1024;
// At some 40 bytes an edit, 1000 edits hold about 40 kB, well under the limit; 100000 would hold
// about 4 MB and look like a leak.
constexpr int kUndoClearPeriod = 1000;

// Keeps a count and the last text only, so its own memory does not grow with the number of
// reports.
class CountingReporter : public ErrorReporter {
  public:
    void report(const QString&, const QString& text) override {
        ++count;
        last = text;
    }
    int count = 0;
    QString last;
};

// Says that a device is present and then plays nothing, so the run needs no sound hardware.
class SilentOutput : public SoundOutput {
  public:
    bool hasDevice() override { return true; }
    Status play(const QByteArray&) override { return {}; }
    void stop() override {}
};

// Answers true without opening anything, so no browser starts during the run.
class NoOpener : public LinkOpener {
  public:
    bool open(const QString&) override { return true; }
};

class SeededRandom : public RandomSource {
  public:
    // The same seed on every call makes the window's random choices repeat from run to run.
    void randomize() override { m_engine.seed(7); }
    // The distribution includes both ends, hence bound - 1: a bound of 5 gives 0 to 4. The bound
    // must be at least 1.
    int random(int bound) override { return std::uniform_int_distribution(0, bound - 1)(m_engine); }

  private:
    std::mt19937 m_engine;
};

// The second number in statm is the resident size in pages. With pages of 4096 bytes, 5000 of them
// make 5000 * 4 = 20000 kB. The result is 0 where the file cannot be read.
long residentKb() {
    long pages = 0;
    long resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

QString fromCp1251(std::string_view text) {
    return QString::fromStdString(text::utf8FromCp1251(text));
}

// Labels show a lone CR as a line break.
QString asLabel(QString text) {
    return text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

}  // namespace

// Drives the real window with a long stream of random keys, pastes and banner ticks, and
// after every event compares the panel with a lookup of its own over a second directory.
class SoakTest : public QObject {
    Q_OBJECT

  public:
    explicit SoakTest(CountingReporter& reporter) : m_reporter(reporter) {}

  private slots:
    void initTestCase();
    void randomKeysPastesAndTicks();

  private:
    void typeText(const QString& text);
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void paste(const QString& text);
    QString randomText(int length);
    QString randomNumber();
    QString randomCreditWord();
    void step();
    QString mismatch();

    CountingReporter& m_reporter;
    // Declared before the window, which only points at it, and so destroyed after it. m_c in turn
    // comes after m_tf and goes first.
    NoOpener m_opener;
    std::unique_ptr<Tf> m_tf;
    std::unique_ptr<TfControls> m_c;
    const BitmapList m_gl1 = BitmapList::fromResources(u"GL1"_qs);
    // Only the number of logos is needed: it bounds the logo numbers found in the directory.
    const int m_logoCount = BitmapList::fromResources(u"GL2"_qs).count();
    directory::Directory m_oracle;
    // A fixed seed, so a failure at some event comes back at the same event in the next run of the
    // same build.
    std::mt19937 m_rng{20101214};
    // The banner index from before the last tick, or -1 when the last event was no tick.
    int m_bannerBefore = -1;
    // How often each verdict was on show, so that the log tells what the run covered.
    int m_verdicts[4] = {};
};

void SoakTest::initTestCase() {
    const directory::StringList lists = directory::builtinLists();
    m_oracle.LoadRanges(lists);
    m_oracle.LoadLinks(lists);
    // The sound and random sources are handed over to the window. The opener is passed as a plain
    // pointer and stays with the test, and the application, which main gave the counting reporter,
    // takes the errors.
    m_tf = std::make_unique<Tf>(TfServices{.sound = std::make_unique<SilentOutput>(),
                                           .opener = &m_opener,
                                           .random = std::make_unique<SeededRandom>(),
                                           .errors = SotoskopApplication::current()});
    m_c = std::make_unique<TfControls>(*m_tf);

    // The paste key reaches the edit on this platform, or the soak would paste nothing. The
    // lookup it runs loads the window's directory.
    paste(u"89"_qs);
    QCOMPARE(m_c->edtPhone->text(), u"89"_qs);
    // Leaves the edit empty, so the stream starts from a known state.
    key(Qt::Key_A, Qt::ControlModifier);
    key(Qt::Key_Backspace);
    QVERIFY(m_c->edtPhone->text().isEmpty());
}

void SoakTest::typeText(const QString& text) {
    // Key by key; a character beyond the Basic Multilingual Plane comes as one key of two units.
    for (qsizetype i = 0; i < text.size(); ++i) {
        // For a pair n is 2 and i moves on by one extra unit, so its second half is not sent
        // again. A high surrogate at the very end goes alone.
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        // The edit inserts the text the event carries, so the key code does not have to fit the
        // character.
        QTest::sendKeyEvent(QTest::Click, m_c->edtPhone, Qt::Key_unknown, text.mid(i, n),
                            Qt::NoModifier);
        i += n - 1;
    }
}

void SoakTest::key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(m_c->edtPhone, key, modifiers);
}

void SoakTest::paste(const QString& text) {
    // This is the system clipboard; whatever it held before is replaced.
    QGuiApplication::clipboard()->setText(text);
    key(Qt::Key_V, Qt::ControlModifier);
}

QString SoakTest::randomText(int length) {
    // Digits most of all, then separators, letters of both alphabets and characters the
    // directory's code page lacks (one of them outside the Basic Multilingual Plane).
    static const QString pools[] = {
        u"0123456789999"_qs,
        u" -+()."_qs,
        u"абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"_qs,
        u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"_qs,
        u"üßłǅ中文€№\u00A0\u2028\uFFFD\t\r\n"_qs,
        u"😀"_qs,
    };
    // The weights add up to 100 and so read as percentages, in the order of the pools. In the
    // digit pool 9 stands four times among 13 characters and is drawn that much more often.
    std::discrete_distribution<int> pick({50, 15, 12, 12, 8, 3});
    QString text;
    // Length is counted in UTF-16 units and can be passed by one: asked for 1, the last pool gives
    // 2.
    while (text.size() < length) {
        const QString& pool = pools[pick(m_rng)];
        // A surrogate pair goes in whole; drawing one unit from it, as below, would give half a
        // character.
        if (pool.size() == 2 && pool[0].isHighSurrogate()) {
            text += pool;
            continue;
        }
        text += pool[std::uniform_int_distribution<qsizetype>(0, pool.size() - 1)(m_rng)];
    }
    return text;
}

// A number of some built-in range, in one of the ways people write numbers.
QString SoakTest::randomNumber() {
    const directory::RangeTable& t = m_oracle.ranges();
    // Every range is equally likely whatever its width, so narrow ones are tried as often as wide
    // ones. Both ends of the range can be drawn.
    const int row = std::uniform_int_distribution(0, m_oracle.rangeCount() - 1)(m_rng);
    const long long from = std::stoll(std::string(t.NumFrom[row].view()));
    const long long to = std::stoll(std::string(t.NumTo[row].view()));
    const QString digits = QString::number(std::uniform_int_distribution(from, to)(m_rng));
    // For 9012345678 the four forms are 9012345678, +79012345678, 8 901 234-56-78 and
    // 7-901-2345678.
    switch (std::uniform_int_distribution(0, 3)(m_rng)) {
        case 0:
            return digits;
        case 1:
            return u"+7"_qs + digits;
        case 2:
            return u"8 "_qs + digits.left(3) + u" "_qs + digits.mid(3, 3) + u"-"_qs +
                   digits.mid(6, 2) + u"-"_qs + digits.mid(8);
        default:
            return u"7-"_qs + digits.left(3) + u"-"_qs + digits.mid(3);
    }
}

QString SoakTest::randomCreditWord() {
    static const QString words[] = {u"автор"_qs, u"вирон"_qs, u"viron"_qs, u"vyron"_qs,
                                    u"author"_qs};
    QString word = words[std::uniform_int_distribution(0, 4)(m_rng)];
    // Each letter becomes a capital on the toss of a coin, as in ViRoN, so the words come in mixed
    // case.
    for (QChar& c : word) {
        if (std::uniform_int_distribution(0, 1)(m_rng) == 1) {
            c = c.toUpper();
        }
    }
    return word;
}

void SoakTest::step() {
    enum Kind {
        Type,
        Backspace,
        Delete,
        Move,
        SelectAll,
        Paste,
        LongPaste,
        Number,
        Credit,
        Clear,
        Tick
    };
    // One weight for each Kind, in the order of the enum, so a new kind needs its weight at the
    // same place. They add up to 100: typing is 34 percent of the events, the long paste 1
    // percent.
    std::discrete_distribution<int> kinds({34, 18, 5, 8, 3, 7, 1, 6, 4, 6, 8});
    static const Qt::Key moves[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End};
    switch (kinds(m_rng)) {
        case Type:
            typeText(randomText(1));
            break;
        case Backspace:
            key(Qt::Key_Backspace);
            break;
        case Delete:
            key(Qt::Key_Delete);
            break;
        case Move:
            // One move in four holds Shift and extends the selection, so that a later key or paste
            // replaces text instead of inserting it.
            key(moves[std::uniform_int_distribution(0, 3)(m_rng)],
                std::uniform_int_distribution(0, 3)(m_rng) == 0 ? Qt::ShiftModifier
                                                                : Qt::NoModifier);
            break;
        case SelectAll:
            key(Qt::Key_A, Qt::ControlModifier);
            break;
        case Paste:
            paste(randomText(std::uniform_int_distribution(1, 24)(m_rng)));
            break;
        case LongPaste:
            paste(randomText(10000));
            break;
        case Number: {
            const QString number = randomNumber();
            // A paste brings the number in one change, while typing takes the panel through every
            // unfinished stage of it.
            if (std::uniform_int_distribution(0, 1)(m_rng) == 0) {
                paste(number);
            } else {
                typeText(number);
            }
            break;
        }
        case Credit:
            // The word goes in at the cursor, among whatever the edit holds, so whether credits
            // are due is left to the reference lookup.
            typeText(randomCreditWord());
            break;
        case Clear:
            key(Qt::Key_A, Qt::ControlModifier);
            key(Qt::Key_Backspace);
            break;
        case Tick:
            // Noted before the banner changes, so that mismatch can tell whether it really did.
            m_bannerBefore = m_c->LImage1->ListIndex();
            if (std::uniform_int_distribution(0, 1)(m_rng) == 0) {
                m_tf->Timer1Timer();
            } else {
                m_tf->ShowBanner();
            }
            break;
    }
}

// What the panel shows against what a lookup of the edit text says it must show; empty when
// they agree.
QString SoakTest::mismatch() {
    const QString text = m_c->edtPhone->text();
    const directory::LookupResult r =
        m_oracle.LookupNumber(text::cp1251FromUtf8(text.toStdString()));
    const bool credits = r.Outcome == directory::Verdict::Credits;
    // The verdict serves as an index, so the enum's values must stay within 0 to 3 and in the
    // order in which the closing log names them.
    ++m_verdicts[static_cast<int>(r.Outcome)];
    QString phone;
    QString opsos;
    QString region;
    QString date;
    bool link1 = false;
    bool link2 = false;
    int logo = -1;
    switch (r.Outcome) {
        case directory::Verdict::Credits:
            break;
        case directory::Verdict::NoNumber:
            // An empty edit leaves the phone label blank; only text without a number in it gets
            // the message.
            phone = text.isEmpty() ? QString() : Tf::kInvalidNumber;
            break;
        case directory::Verdict::NotFound:
            phone = u"+7 "_qs + fromCp1251(r.Phone);
            opsos = Tf::kUnknownOperator;
            break;
        case directory::Verdict::Found: {
            const QString p = fromCp1251(r.Phone);
            // 9012345678 is shown as +7 901 234 5678, whereas a number that was not found stays in
            // one piece after the +7.
            phone = u"+7 %1 %2 %3"_qs.arg(p.left(3), p.mid(3, 3), p.mid(6));
            opsos = fromCp1251(r.Opsos);
            region = fromCp1251(r.Region);
            date = fromCp1251(r.RegDate);
            // A link is expected only if the lookup found links at all and this one is not empty.
            link1 = r.LinkFound && !r.Link1.empty();
            link2 = r.LinkFound && !r.Link2.empty();
            // The directory counts logos from 1 and the list from 0, so 1 becomes index 0. Text
            // that is no number turns into 0 and, like a number past the last logo, means that no
            // logo is shown.
            const int number = r.LinkFound ? fromCp1251(r.LogoIndex).toInt() : 0;
            logo = number >= 1 && number <= m_logoCount ? number - 1 : -1;
            break;
        }
    }

    const TfControls& tf = *m_c;
    // Asks whether the control would show if the window did, so the answer does not depend on the
    // window being on screen.
    const auto shown = [this](const QWidget* w) { return w->isVisibleTo(m_tf.get()); };
    // Expected and actual values are put side by side as text, so one loop can compare and report
    // them all. Link targets and the logo's index count only while they are on show; what a hidden
    // control still holds is ignored.
    const struct {
        const char* what;
        QString expected;
        QString actual;
    } fields[] = {
        {"lblPhone", phone, tf.lblPhone->text()},
        {"lblOpsos", opsos, tf.lblOpsos->text()},
        {"lblRegion", region, tf.lblRegion->text()},
        {"lblDate", date, tf.lblDate->text()},
        {"lblVersion", credits ? asLabel(Tf::kCreditsText) : Tf::kVersionText,
         tf.lblVersion->text()},
        {"lblLink1 shown", QString::number(link1), QString::number(shown(tf.lblLink1))},
        {"lblLink2 shown", QString::number(link2), QString::number(shown(tf.lblLink2))},
        {"lblLink1 target", link1 ? fromCp1251(r.Link1) : QString(),
         link1 ? tf.lblLink1->Jump() : QString()},
        {"lblLink2 target", link2 ? fromCp1251(r.Link2) : QString(),
         link2 ? tf.lblLink2->Jump() : QString()},
        {"logo", QString::number(logo),
         QString::number(shown(tf.LImage2) ? tf.LImage2->ListIndex() : -1)},
        {"img1 shown", QString::number(!credits), QString::number(shown(tf.img1))},
        {"img2 shown", QString::number(credits), QString::number(shown(tf.img2))},
    };
    for (const auto& f : fields) {
        if (f.expected != f.actual) {
            return u"%1 for \"%2\": expected \"%3\", shown \"%4\""_qs.arg(
                QLatin1String(f.what), text, f.expected, f.actual);
        }
    }

    // The banner on show is a real one, with its own link.
    const int banner = tf.LImage1->ListIndex();
    // The bounds come first, so Description is asked only for a banner that exists.
    if (banner < 0 || banner >= m_gl1.count() ||
        tf.lblReklama->Jump() != m_gl1.Description(banner)) {
        return u"banner %1 with link %2"_qs.arg(banner).arg(tf.lblReklama->Jump());
    }
    if (m_bannerBefore >= 0 && banner == m_bannerBefore) {
        return u"banner %1 shown twice in a row"_qs.arg(banner);
    }
    // Cleared so that the next event, if it is no tick, may leave the same banner up.
    m_bannerBefore = -1;
    return {};
}

void SoakTest::randomKeysPastesAndTicks() {
    const int events = qEnvironmentVariableIsSet("SOTOSKOP_SOAK_EVENTS")
                           ? qEnvironmentVariableIntValue("SOTOSKOP_SOAK_EVENTS")
                           : kDefaultEvents;
    // The first tenth lets caches and first-time allocations settle before memory is measured:
    // with 100000 events the baseline is read at event 10000 and growth is judged over 90000.
    // Below 10 events the baseline is read before the first one.
    const int warmUp = events / 10;
    long warmRss = 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < events; ++i) {
        if (i == warmUp) {
            warmRss = residentKb();
        }
        step();
        // True at events 999, 1999 and so on. It comes before the comparison, so resetting the
        // text is checked as well.
        if (i % kUndoClearPeriod == kUndoClearPeriod - 1) {
            // The same text: no lookup runs, only the toolkit's undo history goes.
            m_c->edtPhone->setText(m_c->edtPhone->text());
        }
        const QString problem = mismatch();
        // A failed check returns from the test at once, and the message names the event, the text
        // and the field that differed.
        QVERIFY2(problem.isEmpty(), qPrintable(u"event %1: %2"_qs.arg(i).arg(problem)));
    }
    const long endRss = residentKb();
    qInfo("%d events in %lld ms; resident %ld kB after warm-up, %ld kB at the end", events,
          clock.elapsed(), warmRss, endRss);
    qInfo("verdicts: %d found, %d not found, %d no number, %d credits", m_verdicts[0],
          m_verdicts[1], m_verdicts[2], m_verdicts[3]);
    // No event may have raised an error box; the last one's text serves as the message.
    QVERIFY2(m_reporter.count == 0, qPrintable(m_reporter.last));
    if (!kUnderAsan) {
        QVERIFY2(endRss - warmRss <= kRssGrowthLimitKb,
                 qPrintable(u"grew by %1 kB"_qs.arg(endRss - warmRss)));
    }
}

int main(int argc, char** argv) {
    auto reporter = std::make_unique<CountingReporter>();
    // Taken before the move, which hands the pointer to the application but leaves the object
    // where it is.
    CountingReporter& boxes = *reporter;
    SotoskopApplication application(argc, argv, std::move(reporter));
    // Declared after the application, so the test and the window it owns are destroyed while the
    // application still exists.
    SoakTest test(boxes);
    return QTest::qExec(&test, argc, argv);
}

#include "SoakTest.moc"
