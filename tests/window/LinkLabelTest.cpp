/*
 * Checks a clickable link label from outside: which target it opens, which input counts as a
 * click, how it looks, and what a screen reader and the keyboard can do with it. For each row init
 * puts a fresh label on a white panel and gives it a RecordingOpener, which notes the targets and
 * answers success or failure as the test sets it. The tests then send mouse, key or accessibility
 * actions and compare the recorded targets, the label's state, or pixels grabbed from the widgets.
 */
#include <QAccessible>
#include <QLineEdit>
#include <QtTest>

#include "LinkLabel.h"
#include "LinkOpener.h"

namespace {

// Never reaches a browser: keeps the targets and answers as told.
class RecordingOpener : public LinkOpener {
  public:
    // The target is noted whatever the answer, so a failed attempt counts in targets too.
    bool open(const QString& target) override {
        targets << target;
        return succeeds;
    }

    QStringList targets;
    bool succeeds = true;
};

// The colours a new label is expected to have: blue until the first press, purple from then on
// unless another active colour is set.
const QColor kBlue(0, 0, 255);
const QColor kPurple(128, 0, 128);

// Looks for an exact match, so one pixel in the pure colour is enough and blended shades do not
// count.
bool holds(const QImage& image, const QColor& color) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == color) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

class LinkLabelTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void opensChosenTarget_data();
    void opensChosenTarget();
    void clickNeedsLeftButtonPressedAndReleasedOnLabel();
    void failedOpenDisablesForGood();
    void firstPressTurnsToActiveColorForGood_data();
    void firstPressTurnsToActiveColorForGood();
    void drawsTextInItsColor();
    void withoutCaptionDrawsNothingButIsClickable();
    void keepsLinkFontWhenGivenAnother();
    void readsAsLinkWithPressAction();
    void keyboardReachesAndOpens();
    void fitsToTextWithinParent();

  private:
    // The opener is handed to the label by reference and stays the test's to delete; the label is
    // a child of the panel and goes with it.
    RecordingOpener* m_opener = nullptr;
    QWidget* m_panel = nullptr;
    LinkLabel* m_label = nullptr;
};

// Everything is built anew for each row, because a first press and a failed open change a label
// for good.
void LinkLabelTest::init() {
    m_opener = new RecordingOpener;
    m_panel = new QWidget;
    m_panel->resize(300, 40);
    // A background of its own, so that whatever a label draws can be told apart.
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::white);
    m_panel->setPalette(palette);
    m_panel->setAutoFillBackground(true);
    m_label = new LinkLabel(*m_opener, m_panel);
    m_label->setGeometry(10, 10, 200, 16);
    m_label->setText("Site");
    m_label->setToolTip("Go to the site");
    m_panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_panel));
}

void LinkLabelTest::cleanup() {
    // The panel goes first and takes the label with it, so the label never outlives the opener it
    // refers to.
    delete m_panel;
    delete m_opener;
}

void LinkLabelTest::opensChosenTarget_data() {
    QTest::addColumn<QString>("jump");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("target");

    QTest::newRow("jump") << "http://example.ru/a"
                          << "Site"
                          << "http://example.ru/a";
    // Blanks around a jump are passed on untouched; they matter only when there is nothing else in
    // it.
    QTest::newRow("jump kept with its blanks") << " http://example.ru "
                                               << "Site"
                                               << " http://example.ru ";
    QTest::newRow("cyrillic jump") << u"сайт.рф"_qs << "Site" << u"сайт.рф"_qs;
    QTest::newRow("empty jump") << ""
                                << "example.ru"
                                << "example.ru";
    // A jump of blanks alone counts as empty, so the caption becomes the target.
    QTest::newRow("blank jump") << "   "
                                << "example.ru"
                                << "example.ru";
    // Control characters count as blanks here: none of these characters is above the space, so the
    // caption is used.
    QTest::newRow("control characters only") << QString("\t\r\n\x01 \x1f") << "example.ru"
                                             << "example.ru";
    // The mail prefix is added to a caption that stands in for the jump. In the next row the
    // caption has an at sign as well, but the jump is taken and gets no prefix.
    QTest::newRow("caption with at sign") << ""
                                          << "info@example.ru"
                                          << "mailto:info@example.ru";
    QTest::newRow("jump wins over mail caption") << "http://example.ru"
                                                 << "info@example.ru"
                                                 << "http://example.ru";
}

void LinkLabelTest::opensChosenTarget() {
    QFETCH(QString, jump);
    QFETCH(QString, caption);
    QFETCH(QString, target);
    m_label->setJump(jump);
    m_label->setText(caption);

    QTest::mouseClick(m_label, Qt::LeftButton);
    QCOMPARE(m_opener->targets, QStringList{target});
    // A successful open leaves the label usable; failedOpenDisablesForGood shows the other case.
    QVERIFY(m_label->isEnabled());
}

void LinkLabelTest::clickNeedsLeftButtonPressedAndReleasedOnLabel() {
    m_label->setJump("http://example.ru");

    QTest::mouseClick(m_label, Qt::RightButton);
    QTest::mousePress(m_label, Qt::LeftButton);
    // The point is in the label's coordinates. The label is 200 wide, so x 250 lies 50 pixels or
    // so past its right edge and the release must cancel the click.
    QTest::mouseRelease(m_label, Qt::LeftButton, {}, QPoint(250, 5));
    QVERIFY(m_opener->targets.isEmpty());

    // The counter-check: a proper click on the same label does open the link, so the empty list
    // above was not caused by a dead label.
    QTest::mouseClick(m_label, Qt::LeftButton);
    QCOMPARE(m_opener->targets.size(), 1);
}

void LinkLabelTest::failedOpenDisablesForGood() {
    m_label->setJump("http://example.ru");
    m_opener->succeeds = false;
    QTest::mouseClick(m_label, Qt::LeftButton);
    QVERIFY(!m_label->isLinkActive());
    QVERIFY(!m_label->isEnabled());

    // What a later lookup does to the label: a new link, hidden, shown again.
    m_opener->succeeds = true;
    m_label->setJump("http://example.ru/other");
    m_label->hide();
    m_label->show();
    // Even an explicit request to enable must not revive a label whose link has failed.
    m_label->setEnabled(true);
    QVERIFY(!m_label->isEnabled());

    QTest::mouseClick(m_label, Qt::LeftButton);
    // The one entry is the failed attempt from the start; the second click has added nothing.
    QCOMPARE(m_opener->targets.size(), 1);
}

void LinkLabelTest::firstPressTurnsToActiveColorForGood_data() {
    QTest::addColumn<QColor>("activeColor");

    QTest::newRow("purple") << kPurple;
    // Active and inactive colour are the same here, so a press must leave the text blue and not
    // fall back to the default purple.
    QTest::newRow("blue") << kBlue;
}

void LinkLabelTest::firstPressTurnsToActiveColorForGood() {
    QFETCH(QColor, activeColor);
    m_label->setActiveColor(activeColor);
    QCOMPARE(m_label->InActiveColor(), kBlue);
    QCOMPARE(m_label->textColor(), kBlue);

    QTest::mousePress(m_label, Qt::RightButton);
    QCOMPARE(m_label->textColor(), kBlue);

    // The colour changes on the press already, before the release that opens the link.
    QTest::mousePress(m_label, Qt::LeftButton);
    QCOMPARE(m_label->textColor(), activeColor);
    QTest::mouseRelease(m_label, Qt::LeftButton);
    QCOMPARE(m_label->textColor(), activeColor);
    QTest::mouseClick(m_label, Qt::LeftButton);
    QCOMPARE(m_label->textColor(), activeColor);
}

void LinkLabelTest::drawsTextInItsColor() {
    QCOMPARE(m_label->ActiveColor(), kPurple);
    // The whole panel is grabbed, and its background is white, so blue or purple can come only
    // from the label.
    QVERIFY(holds(m_panel->grab().toImage(), kBlue));
    QVERIFY(!holds(m_panel->grab().toImage(), kPurple));

    QTest::mouseClick(m_label, Qt::LeftButton);
    QVERIFY(holds(m_panel->grab().toImage(), kPurple));
    QVERIFY(!holds(m_panel->grab().toImage(), kBlue));
}

void LinkLabelTest::withoutCaptionDrawsNothingButIsClickable() {
    // A focus mark would leave pixels that are not white. The click further down does not bring
    // the focus back, as keyboardReachesAndOpens shows.
    m_label->clearFocus();
    m_label->setText(QString());
    m_label->setJump("http://example.ru/banner");
    QTest::mouseClick(m_label, Qt::LeftButton);
    QCOMPARE(m_opener->targets, QStringList{"http://example.ru/banner"});

    const QImage panel = m_panel->grab().toImage();
    QVERIFY(!panel.isNull());
    for (int y = 0; y < panel.height(); ++y) {
        for (int x = 0; x < panel.width(); ++x) {
            QCOMPARE(panel.pixelColor(x, y), QColor(Qt::white));
        }
    }
}

// The given font is neither bold nor underlined. The label takes its size but keeps its own weight
// and underline, so that it still looks like a link.
void LinkLabelTest::keepsLinkFontWhenGivenAnother() {
    QFont font("Tahoma");
    font.setPixelSize(11);
    m_label->setFont(font);
    QCOMPARE(m_label->font().pixelSize(), 11);
    QVERIFY(m_label->font().bold());
    QVERIFY(m_label->font().underline());
    QCOMPARE(m_label->cursor().shape(), Qt::PointingHandCursor);
}

// A screen reader's press is a click: the active colour, then the link; once the link has
// failed, there is nothing left to press.
void LinkLabelTest::readsAsLinkWithPressAction() {
    m_label->setJump("http://example.ru");
    QAccessibleInterface* link = QAccessible::queryAccessibleInterface(m_label);
    QVERIFY(link);
    QCOMPARE(link->role(), QAccessible::Link);
    QCOMPARE(link->text(QAccessible::Name), u"Site"_qs);
    QCOMPARE(link->text(QAccessible::Description), u"Go to the site"_qs);
    QAccessibleActionInterface* actions = link->actionInterface();
    QVERIFY(actions);
    QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});

    // The opener is told to fail first, so a single press shows both the colour change and the
    // disabling.
    m_opener->succeeds = false;
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(m_opener->targets, QStringList{u"http://example.ru"_qs});
    QCOMPARE(m_label->textColor(), kPurple);
    QVERIFY(!m_label->isEnabled());
    QVERIFY(actions->actionNames().isEmpty());
    // An assistive tool may still hold the interface and press again; the disabled label must
    // ignore that, so the count stays at 1.
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(m_opener->targets.size(), 1);

    // A label without caption, such as the banner's click area, is named by its own name.
    m_label->setText({});
    m_label->setAccessibleName(u"Баннер"_qs);
    QCOMPARE(link->text(QAccessible::Name), u"Баннер"_qs);
}

// Tab reaches the label and wins it the focus mark; a click neither takes the keyboard nor
// marks it. Enter, the keypad's Enter and Space open the link, with modifiers they do not.
void LinkLabelTest::keyboardReachesAndOpens() {
    m_label->setJump("http://example.ru");
    // Placed below the label, which ends at y 26, so a click on one never hits the other.
    auto* edit = new QLineEdit(m_panel);
    edit->setGeometry(10, 28, 100, 10);
    edit->show();
    edit->setFocus();
    // Focus arrives only once the window is active, which can take a few turns of the event loop.
    QTRY_VERIFY(edit->hasFocus());
    QTest::mouseClick(m_label, Qt::LeftButton);
    QVERIFY(edit->hasFocus());
    // Grabbed after the click, when the text already has its active colour, so this image and the
    // one taken after Tab can differ by the focus mark alone.
    const QImage clicked = m_label->grab().toImage();

    // The edit was created after the label and so comes last in the tab order; Tab wraps round
    // from it to the label.
    QTest::keyClick(edit, Qt::Key_Tab);
    QVERIFY(m_label->hasFocus());
    QVERIFY(QAccessible::queryAccessibleInterface(m_label)->state().focused);
    const QImage marked = m_label->grab().toImage();
    QVERIFY(marked != clicked);
    // The mark runs along the edge, over the face only.
    QCOMPARE(marked.pixelColor(0, 0), QColor(0, 0, 128));
    QCOMPARE(clicked.pixelColor(0, 0), QColor(Qt::white));

    QTest::keyClick(m_label, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(m_label, Qt::Key_Space, Qt::AltModifier);
    // Still the one target from the mouse click: Ctrl+Enter and Alt+Space have opened nothing.
    QCOMPARE(m_opener->targets.size(), 1);
    QTest::keyClick(m_label, Qt::Key_Return);
    // The keypad's Enter carries KeypadModifier, which tells where the key is and must not count
    // as a held modifier.
    QTest::keyClick(m_label, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(m_label, Qt::Key_Space);
    // One mouse click and three plain keys make four.
    QCOMPARE(m_opener->targets, QStringList(4, u"http://example.ru"_qs));
    QVERIFY(QAccessible::queryAccessibleInterface(m_label)->state().focusable);
}

void LinkLabelTest::fitsToTextWithinParent() {
    // Left, top and height are given; the width follows from the text in the label's own bold
    // font.
    m_label->fitToText(20, 5, 15);
    QCOMPARE(m_label->geometry(),
             QRect(20, 5, m_label->fontMetrics().horizontalAdvance(u"Site"_qs), 15));
    QCOMPARE(m_label->text(), u"Site"_qs);

    // The panel is 300 wide: from 200 on, a long caption is cut at its end to fit.
    const QString caption = u"www.a-very-long-host-name.example"_qs;
    m_label->setText(caption);
    m_label->fitToText(200, 5, 15);
    QCOMPARE(m_label->x(), 200);
    // Only 100 pixels are left from x 200 to the panel's edge. QRect::right() is the last column
    // inside the rectangle, so below 300 means fully on the panel.
    QVERIFY(m_label->geometry().right() < 300);
    // Taking off the last character, the ellipsis, must leave the beginning of the caption.
    QVERIFY2(m_label->text().endsWith(u'…') && caption.startsWith(m_label->text().chopped(1)),
             qPrintable(m_label->text()));
}

QTEST_MAIN(LinkLabelTest)
#include "LinkLabelTest.moc"
