/*
 * Checks a widget that shows one picture of a BitmapList, chosen by index: which indexes it
 * accepts, when it signals and repaints, and where it draws. Each row gets a fresh 8 x 6 image on
 * a white panel, fed from a small list of plain coloured pictures. The subclass counts paints, and
 * the drawing test compares the grabbed panel pixel by pixel.
 */
#include <QtTest>

#include "BitmapList.h"
#include "ListImage.h"

namespace {

QImage filled(int width, int height, const QColor& color) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Item 0 red 4 x 2, item 1 green 2 x 2, item 2 an odd 3 x 1 in blue.
BitmapList pictures() {
    return BitmapList({{filled(4, 2, Qt::red), 0, {}},
                       {filled(2, 2, Qt::green), 1, {}},
                       {filled(3, 1, Qt::blue), 2, {}}});
}

// Counts paint events and passes them on, so the widget still draws as usual.
class CountingListImage : public ListImage {
  public:
    using ListImage::ListImage;
    int paints = 0;

  protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        ListImage::paintEvent(event);
    }
};

}  // namespace

class ListImageTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void listIndexRules_data();
    void listIndexRules();
    void repaintsOnlyWhenIndexTaken();
    void drawsPictureUnscaledWhereAsked_data();
    void drawsPictureUnscaledWhereAsked();

  private:
    // The images get a pointer to this list. As a member of the test it outlives each of them.
    BitmapList m_list = pictures();
    QWidget* m_panel = nullptr;
    CountingListImage* m_image = nullptr;
};

void ListImageTest::init() {
    m_panel = new QWidget;
    m_panel->resize(20, 20);
    QPalette palette;
    palette.setColor(QPalette::Window, Qt::white);
    m_panel->setPalette(palette);
    m_panel->setAutoFillBackground(true);
    m_image = new CountingListImage(m_panel);
    // Offset and smaller than the panel, so a picture drawn at the panel's origin instead of the
    // image's would be noticed.
    m_image->setGeometry(2, 2, 8, 6);
    m_image->setImageList(&m_list);
    m_panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_panel));
}

void ListImageTest::cleanup() {
    // The image is a child of the panel and is deleted with it.
    delete m_panel;
}

void ListImageTest::listIndexRules_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("expected");

    QTest::newRow("starts at 0, same value") << 0 << 0 << 0;
    // Starts from 1, so that ignoring -1 can be told from falling back to 0.
    QTest::newRow("negative ignored") << 1 << -1 << 1;
    QTest::newRow("another position") << 0 << 2 << 2;
    QTest::newRow("back to 0") << 2 << 0 << 0;
    // The list has three pictures, yet 7 is kept as the index; the upper end is not checked when
    // it is set.
    QTest::newRow("past the end taken") << 0 << 7 << 7;
}

void ListImageTest::listIndexRules() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, expected);
    QCOMPARE(m_image->ListIndex(), 0);
    m_image->setListIndex(from);
    // Attached after the first setListIndex, so it counts only the signals of the step under test.
    QSignalSpy changed(m_image, &ListImage::listIndexChanged);

    m_image->setListIndex(to);
    QCOMPARE(m_image->ListIndex(), expected);
    // One signal for a real change, none when the value is the same or refused.
    QCOMPARE(changed.size(), expected == from ? 0 : 1);
}

void ListImageTest::repaintsOnlyWhenIndexTaken() {
    // The first paint comes from showing the window and has to be over before the count is reset,
    // or it would be taken for a repaint.
    QTRY_VERIFY(m_image->paints > 0);
    m_image->paints = 0;
    m_image->setListIndex(-1);
    m_image->setListIndex(0);
    // Updates are queued, so a wrong repaint needs a moment in the event loop to show up.
    QTest::qWait(50);
    QCOMPARE(m_image->paints, 0);

    m_image->setListIndex(1);
    QTRY_VERIFY(m_image->paints > 0);
}

void ListImageTest::drawsPictureUnscaledWhereAsked_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<ListImage::Placement>("placement");
    QTest::addColumn<QRect>("drawn");
    QTest::addColumn<QColor>("color");

    // Rectangles in the image's coordinates; the image is 8 x 6.
    QTest::newRow("top-left") << 0 << ListImage::Placement::TopLeft << QRect(0, 0, 4, 2)
                              << QColor(Qt::red);
    // The spare room is halved: (8 - 4) / 2 = 2 across and (6 - 2) / 2 = 2 down.
    QTest::newRow("centred") << 0 << ListImage::Placement::Centered << QRect(2, 2, 4, 2)
                             << QColor(Qt::red);
    // Halves are rounded down: (8 - 3) / 2 and (6 - 1) / 2 both give 2, not 2.5.
    QTest::newRow("centred, odd width")
        << 2 << ListImage::Placement::Centered << QRect(2, 2, 3, 1) << QColor(Qt::blue);
    // An empty rectangle contains no point, so the whole area is expected in the panel's white.
    QTest::newRow("past the end") << 5 << ListImage::Placement::TopLeft << QRect()
                                  << QColor(Qt::white);
}

void ListImageTest::drawsPictureUnscaledWhereAsked() {
    QFETCH(int, index);
    QFETCH(ListImage::Placement, placement);
    QFETCH(QRect, drawn);
    QFETCH(QColor, color);
    m_image->setListIndex(index);
    m_image->setPlacement(placement);

    // The panel is grabbed rather than the image, so whatever the image leaves undrawn shows the
    // white behind it.
    const QImage panel = m_panel->grab().toImage();
    const QRect area = m_image->geometry();
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
            // Pixels outside the picture are checked as well, which would catch one that is
            // stretched or drawn twice.
            const QColor expected = drawn.contains(x, y) ? color : QColor(Qt::white);
            QVERIFY2(panel.pixelColor(area.left() + x, area.top() + y) == expected,
                     qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
        }
    }
}

QTEST_MAIN(ListImageTest)
#include "ListImageTest.moc"
