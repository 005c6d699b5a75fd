/*
 * Puts a frameless, skinned window through its geometry, placing, dragging, snapping and title
 * buttons. The skin goes on the application once, before the first frame is built; after that each
 * test makes a SkinFrame of its own, so no state passes between them. Where a slot has a partner
 * ending in _data, the partner fills a table and the test runs once for each row. Snapping is
 * covered at two levels: as arithmetic on plain rectangles, and through drag, which sends the
 * mouse events to a window on show.
 */
#include <QtTest>

#include <QAbstractButton>
#include <QLineEdit>
#include <QScreen>
#include <memory>

#include "Skin.h"
#include "SkinFrame.h"

namespace {

// Searches by object name at any depth and gives null when no button has that name.
// geometryIsFixed is the test that checks for null.
QAbstractButton* buttonOf(SkinFrame& frame, const char* name) {
    return frame.findChild<QAbstractButton*>(QString::fromLatin1(name));
}

// A press at a point of the frame, a move of the cursor to a point of the screen, a release.
// Returns where the window was while the button was still down.
QPoint drag(SkinFrame& frame, QPoint pressAt, QPoint releaseAtGlobal) {
    // The press comes first, while the frame is still at its starting place: local coordinates
    // depend on where the window is.
    QTest::mousePress(&frame, Qt::LeftButton, {}, pressAt);
    const QPoint local = frame.mapFromGlobal(releaseAtGlobal);
    // Built by hand so that it carries an exact screen position and the left button as held. A
    // move names no button of its own, hence NoButton beside it.
    QMouseEvent move(QEvent::MouseMove, local, releaseAtGlobal, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    // sendEvent returns only after the frame has handled the move, so the position read next is
    // the one the drag gave it.
    QApplication::sendEvent(&frame, &move);
    const QPoint held = frame.pos();
    // The point is mapped again because the window may have moved under the cursor since the
    // press.
    QTest::mouseRelease(&frame, Qt::LeftButton, {}, frame.mapFromGlobal(releaseAtGlobal));
    return held;
}

}  // namespace

class SkinFrameTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void geometryIsFixed();
    void titleBarPaintsNoText();
    void snapPosition_data();
    void snapPosition();
    void firstShowCentres();
    void dragByTitleBar_data();
    void dragByTitleBar();
    void dragSnapsToWorkArea_data();
    void dragSnapsToWorkArea();
    void minimiseAndCloseButtons();
    void titleButtonsByKeyboard();
    void fillingTheScreenIsRefused_data();
    void fillingTheScreenIsRefused();
};

void SkinFrameTest::initTestCase() {
    // qApp already exists here: QTEST_MAIN makes the application before it runs the tests.
    Skin::apply(*qApp);
}

void SkinFrameTest::geometryIsFixed() {
    SkinFrame frame;
    QCOMPARE(frame.size(), QSize(644, 390));
    // Equal minimum and maximum are what keep the window from being resized, beyond merely
    // starting at this size.
    QCOMPARE(frame.minimumSize(), QSize(644, 390));
    QCOMPARE(frame.maximumSize(), QSize(644, 390));
    QVERIFY(frame.windowFlags().testFlag(Qt::FramelessWindowHint));
    // The client area leaves 3 px at the left, right and bottom and 29 px at the top: 3 + 638 + 3
    // = 644 and 29 + 358 + 3 = 390. A change to one of these numbers has to be carried into the
    // others.
    QCOMPARE(frame.clientArea()->geometry(), QRect(3, 29, 638, 358));
    QCOMPARE(frame.clientArea()->maximumSize(), QSize(638, 358));

    for (const char* name : {"minimiseButton", "closeButton"}) {
        QAbstractButton* button = buttonOf(frame, name);
        QVERIFY(button);
        // geometry() is in the parent's coordinates, so these two checks hold for buttons that are
        // direct children of the frame.
        QVERIFY(frame.titleBarRect().contains(button->geometry()));
        QVERIFY(!frame.clientArea()->geometry().intersects(button->geometry()));
    }
}

// Grabs the title bar with an empty title and again with a real one; equal images mean that the
// title is never drawn.
void SkinFrameTest::titleBarPaintsNoText() {
    SkinFrame frame;
    frame.setWindowTitle(QString());
    const QImage untitled = frame.grab(frame.titleBarRect()).toImage();
    frame.setWindowTitle(QStringLiteral("Сотоскоп"));
    // The title must really have been stored, or the equal images would prove nothing.
    QCOMPARE(frame.windowTitle(), QStringLiteral("Сотоскоп"));
    QCOMPARE(frame.grab(frame.titleBarRect()).toImage(), untitled);
}

void SkinFrameTest::snapPosition_data() {
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QPoint>("expected");

    // A 1280 x 800 screen with a 30 px task bar at the bottom: the window snaps at x 0 and 636,
    // y 0 and 380.
    const QRect screen(0, 0, 1280, 770);
    // An edge attracts from 10 px away, that distance included, on both of its sides. At the left,
    // 10 and -10 go to 0 while 11 and -11 stay. At the right the window's own width counts: 1280 -
    // 644 = 636, so 626 and 646 go to 636 while 625 and 647 stay.
    QTest::newRow("middle") << screen << QPoint(300, 200) << QPoint(300, 200);
    QTest::newRow("left 0") << screen << QPoint(0, 200) << QPoint(0, 200);
    QTest::newRow("left 1") << screen << QPoint(1, 200) << QPoint(0, 200);
    QTest::newRow("left 10") << screen << QPoint(10, 200) << QPoint(0, 200);
    QTest::newRow("left 11") << screen << QPoint(11, 200) << QPoint(11, 200);
    QTest::newRow("left 10 outside") << screen << QPoint(-10, 200) << QPoint(0, 200);
    QTest::newRow("left 11 outside") << screen << QPoint(-11, 200) << QPoint(-11, 200);
    QTest::newRow("top 10") << screen << QPoint(300, 10) << QPoint(300, 0);
    QTest::newRow("top 11") << screen << QPoint(300, 11) << QPoint(300, 11);
    QTest::newRow("top 10 outside") << screen << QPoint(300, -10) << QPoint(300, 0);
    QTest::newRow("right 0") << screen << QPoint(636, 200) << QPoint(636, 200);
    QTest::newRow("right 10") << screen << QPoint(626, 200) << QPoint(636, 200);
    QTest::newRow("right 11") << screen << QPoint(625, 200) << QPoint(625, 200);
    QTest::newRow("right 10 outside") << screen << QPoint(646, 200) << QPoint(636, 200);
    QTest::newRow("right 11 outside") << screen << QPoint(647, 200) << QPoint(647, 200);
    QTest::newRow("bottom 10") << screen << QPoint(300, 370) << QPoint(300, 380);
    QTest::newRow("bottom 11") << screen << QPoint(300, 369) << QPoint(300, 369);
    QTest::newRow("bottom 10 outside") << screen << QPoint(300, 390) << QPoint(300, 380);
    // Each axis snaps by itself: here both are in reach, while two rows further down x 10 goes to
    // 0 and y 11 is left alone.
    QTest::newRow("corner top left") << screen << QPoint(7, -9) << QPoint(0, 0);
    QTest::newRow("corner bottom right") << screen << QPoint(630, 386) << QPoint(636, 380);
    QTest::newRow("corner one axis out of reach") << screen << QPoint(10, 11) << QPoint(0, 11);

    // A second screen to the right whose work area starts under a 24 px top panel.
    const QRect second(1280, 24, 1024, 744);
    // The edges follow the work area's origin, not zero. The far corner is at 1280 + 1024 - 644 =
    // 1660 and 24 + 744 - 390 = 378, so (1650, 368) is just in reach on both axes.
    QTest::newRow("second screen middle") << second << QPoint(1500, 200) << QPoint(1500, 200);
    QTest::newRow("second screen top left") << second << QPoint(1290, 34) << QPoint(1280, 24);
    QTest::newRow("second screen top left 11") << second << QPoint(1291, 35) << QPoint(1291, 35);
    QTest::newRow("second screen bottom right") << second << QPoint(1650, 368) << QPoint(1660, 378);
    QTest::newRow("left edge of second from first")
        << second << QPoint(1275, 200) << QPoint(1280, 200);
}

void SkinFrameTest::snapPosition() {
    QFETCH(QRect, workArea);
    QFETCH(QPoint, position);
    QFETCH(QPoint, expected);
    // Called on the class with bare rectangles, so the rows can describe screens that the machine
    // running the test does not have.
    QCOMPARE(SkinFrame::snapPosition(QRect(position, SkinFrame::kOuterSize), workArea), expected);
}

void SkinFrameTest::firstShowCentres() {
    SkinFrame frame;
    const QRect screen = frame.screen()->geometry();
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    // Centred on the whole screen, task bar included, not on the work area. On 1280 x 800 that
    // gives (318, 205).
    const QPoint centred(screen.x() + (screen.width() - 644) / 2,
                         screen.y() + (screen.height() - 390) / 2);
    QCOMPARE(frame.pos(), centred);

    // Later shows keep wherever the user left the window.
    frame.move(centred + QPoint(33, 44));
    // The offset takes the window off the centre, so a second centring would show as a changed
    // position.
    frame.hide();
    frame.show();
    QCOMPARE(frame.pos(), centred + QPoint(33, 44));
}

void SkinFrameTest::dragByTitleBar_data() {
    QTest::addColumn<QPoint>("pressAt");
    QTest::addColumn<QPoint>("cursorBy");
    QTest::addColumn<bool>("moves");

    QTest::newRow("title bar") << QPoint(200, 10) << QPoint(40, 30) << true;
    QTest::newRow("title bar top edge") << QPoint(100, 0) << QPoint(-25, 17) << true;
    // y 28 is the last line that drags; the client area row below presses at y 29, the first line
    // that does not.
    QTest::newRow("title bar left of buttons") << QPoint(580, 28) << QPoint(-5, 3) << true;
    QTest::newRow("side border") << QPoint(1, 200) << QPoint(40, 30) << false;
    QTest::newRow("bottom border") << QPoint(300, 388) << QPoint(40, 30) << false;
    QTest::newRow("client area") << QPoint(300, 29) << QPoint(40, 30) << false;
}

// Dragging from inside the work area, well away from its edges.
void SkinFrameTest::dragByTitleBar() {
    QFETCH(QPoint, pressAt);
    QFETCH(QPoint, cursorBy);
    QFETCH(bool, moves);
    SkinFrame frame;
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    const QPoint start = frame.pos();

    // The cursor ends cursorBy away from the press, so a window that follows it moves by the same
    // amount. The short distances keep it out of reach of the edges, where snapping would change
    // the result.
    drag(frame, pressAt, frame.mapToGlobal(pressAt) + cursorBy);
    QCOMPARE(frame.pos(), moves ? start + cursorBy : start);
}

void SkinFrameTest::dragSnapsToWorkArea_data() {
    QTest::addColumn<QPoint>("wanted");
    QTest::addColumn<QPoint>("expected");

    // Positions relative to the work area's top left corner.
    const QSize area = QGuiApplication::primaryScreen()->availableGeometry().size();
    // The furthest offsets at which the window still fits. For a work area of 1280 x 770 they are
    // 636 and 380, so the last row asks for (641, 374) and expects (636, 380).
    const int right = area.width() - 644;
    const int bottom = area.height() - 390;
    // 8 px is within the 10 px reach, 12 px is outside it.
    QTest::newRow("8 px from left") << QPoint(8, 100) << QPoint(0, 100);
    QTest::newRow("12 px from left") << QPoint(12, 100) << QPoint(12, 100);
    QTest::newRow("8 px past top") << QPoint(60, -8) << QPoint(60, 0);
    QTest::newRow("8 px from bottom") << QPoint(60, bottom - 8) << QPoint(60, bottom);
    QTest::newRow("corner bottom right") << QPoint(right + 5, bottom - 6) << QPoint(right, bottom);
}

void SkinFrameTest::dragSnapsToWorkArea() {
    QFETCH(QPoint, wanted);
    QFETCH(QPoint, expected);
    SkinFrame frame;
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    const QPoint area = frame.screen()->availableGeometry().topLeft();

    // A dragged window keeps this point under the cursor. Letting go at area + wanted + grip
    // therefore asks for a top left corner at area + wanted.
    const QPoint grip(200, 10);
    // Snapped while it moves, so that nothing jumps once the button is let go.
    QCOMPARE(drag(frame, grip, area + wanted + grip), area + expected);
    // The release must leave the window where the move had put it.
    QCOMPARE(frame.pos(), area + expected);
}

void SkinFrameTest::minimiseAndCloseButtons() {
    SkinFrame frame;
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));

    QTest::mouseClick(buttonOf(frame, "minimiseButton"), Qt::LeftButton);
    // The window system may change the state a little later, so the check is repeated until it
    // holds or times out.
    QTRY_VERIFY(frame.isMinimized());
    // A minimised window still counts as visible in Qt, which tells minimising from hiding.
    QVERIFY(frame.isVisible());

    frame.showNormal();
    QTest::mouseClick(buttonOf(frame, "closeButton"), Qt::LeftButton);
    QTRY_VERIFY(!frame.isVisible());
}

// Tab reaches the title bar's buttons after the client area's controls, and Enter or Space
// presses them; a click does not take the keyboard, so only the keyboard brings the focus mark.
void SkinFrameTest::titleButtonsByKeyboard() {
    auto frame = std::make_unique<SkinFrame>();
    auto* edit = new QLineEdit(frame->clientArea());
    frame->show();
    // Active, not merely exposed: keyboard focus is given only inside the active window.
    QVERIFY(QTest::qWaitForWindowActive(frame.get()));
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    QAbstractButton* minimise = buttonOf(*frame, "minimiseButton");
    QAbstractButton* close = buttonOf(*frame, "closeButton");
    const QImage unfocused = close->grab().toImage();

    // The point lies outside the button, so the press reaches it without closing or minimising the
    // window that the rest of the test needs.
    QTest::mouseClick(close, Qt::LeftButton, {}, {-5, -5});
    QTest::mouseClick(minimise, Qt::LeftButton, {}, {-5, -5});
    QVERIFY(edit->hasFocus());
    // The round is edit, minimise, close and back to edit; Backtab walks it the other way. Each
    // key is sent to the control that has just been shown to hold the focus.
    QTest::keyClick(edit, Qt::Key_Tab);
    QVERIFY(minimise->hasFocus());
    QTest::keyClick(minimise, Qt::Key_Tab);
    QVERIFY(close->hasFocus());
    QVERIFY(close->grab().toImage() != unfocused);
    QTest::keyClick(close, Qt::Key_Tab);
    QVERIFY(edit->hasFocus());
    QTest::keyClick(edit, Qt::Key_Backtab);
    QVERIFY(close->hasFocus());
    QTest::keyClick(close, Qt::Key_Backtab);
    QVERIFY(minimise->hasFocus());

    // The spy adds up over the test, hence 1 after Space and 2 after Return.
    QSignalSpy pressed(minimise, &QAbstractButton::clicked);
    QTest::keyClick(minimise, Qt::Key_Space);
    QCOMPARE(pressed.size(), 1);
    QTRY_VERIFY(frame->isMinimized());
    frame->showNormal();
    QTest::keyClick(minimise, Qt::Key_Return);
    QCOMPARE(pressed.size(), 2);
    frame->showNormal();
    QVERIFY(QTest::qWaitForWindowActive(frame.get()));
    close->setFocus(Qt::TabFocusReason);
    // The keypad's Enter has a key code of its own, apart from Key_Return, and is tried
    // separately.
    QTest::keyClick(close, Qt::Key_Enter, Qt::KeypadModifier);
    QTRY_VERIFY(!frame->isVisible());
}

void SkinFrameTest::fillingTheScreenIsRefused_data() {
    QTest::addColumn<Qt::WindowState>("state");
    QTest::newRow("maximised") << Qt::WindowMaximized;
    QTest::newRow("full screen") << Qt::WindowFullScreen;
}

// Asked to maximise or fill the screen, the window stays where it is, at its size.
void SkinFrameTest::fillingTheScreenIsRefused() {
    QFETCH(Qt::WindowState, state);
    SkinFrame frame;
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    const QPoint area = frame.screen()->availableGeometry().topLeft();
    // Neither the centre nor a snapped place, so a window put back anywhere else would be noticed.
    frame.move(area + QPoint(40, 30));
    QTRY_COMPARE(frame.pos(), area + QPoint(40, 30));
    // Long enough that the move is not taken for part of the request.
    QTest::qWait(600);
    frame.setWindowState(state);
    QTRY_COMPARE(frame.windowState(), Qt::WindowNoState);
    QTRY_COMPARE(frame.geometry(), QRect(area + QPoint(40, 30), QSize(644, 390)));
    // Checked once more after a pause, to catch a late change by the window system.
    QTest::qWait(100);
    QCOMPARE(frame.geometry(), QRect(area + QPoint(40, 30), QSize(644, 390)));
}

QTEST_MAIN(SkinFrameTest)
#include "SkinFrameTest.moc"
