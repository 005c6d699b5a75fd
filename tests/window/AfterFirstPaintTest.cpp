/*
 * Checks that a callback given to afterFirstPaint runs once, after the window's first paint, and
 * not at all if the window is destroyed unshown.
 */
#include <QWidget>
#include <QtTest>

#include "AfterFirstPaint.h"

namespace {

class CountingWindow : public QWidget {
  public:
    int paints = 0;

  protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

}  // namespace

class AfterFirstPaintTest : public QObject {
    Q_OBJECT

  private slots:
    void runsOnceAfterTheFirstPaint();
    void goesWithAWindowNeverShown();
};

void AfterFirstPaintTest::runsOnceAfterTheFirstPaint() {
    CountingWindow window;
    window.resize(200, 100);
    std::vector<int> paintsSeen;
    afterFirstPaint(&window, [&] { paintsSeen.push_back(window.paints); });
    QCoreApplication::processEvents();
    QVERIFY(paintsSeen.empty());

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(paintsSeen.size(), std::size_t(1));
    // A count of 1 shows that the callback ran after the paint event had been handled, not before
    // it.
    QCOMPARE(paintsSeen.front(), 1);

    // repaint paints at once, while update only queues a paint, hence the wait that follows.
    window.repaint();
    window.update();
    QTest::qWait(20);
    QCOMPARE(paintsSeen.size(), std::size_t(1));
}

void AfterFirstPaintTest::goesWithAWindowNeverShown() {
    bool ran = false;
    {
        QWidget window;
        afterFirstPaint(&window, [&] { ran = true; });
    }
    // Gives a call still queued for the destroyed window its chance to run and be noticed.
    QCoreApplication::processEvents();
    QVERIFY(!ran);
}

QTEST_MAIN(AfterFirstPaintTest)
#include "AfterFirstPaintTest.moc"
