#include <QtTest>

#include "Fonts.h"
#include "TextLabel.h"

namespace {

// The first and last row of each run of rows that hold ink.
QList<QPair<int, int>> inkBands(const QImage& image) {
    QList<QPair<int, int>> bands;
    bool inBand = false;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x) {
            ink = qGray(image.pixel(x, y)) < 128;
        }
        if (ink && !inBand) {
            bands.append({y, y});
        } else if (ink) {
            bands.back().second = y;
        }
        inBand = ink;
    }
    return bands;
}

// The first and last column that hold ink.
QPair<int, int> inkColumns(const QImage& image) {
    QPair<int, int> columns{image.width(), -1};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                columns.first = qMin(columns.first, x);
                columns.second = qMax(columns.second, x);
            }
        }
    }
    return columns;
}

QImage render(QLabel& label) {
    QPalette palette = label.palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    label.setPalette(palette);
    label.setAutoFillBackground(true);
    return label.grab().toImage();
}

}  // namespace

class TextLabelTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QVERIFY(!loadBuiltinFonts().isEmpty()); }
    void linesAsOnWindows_data();
    void linesAsOnWindows();
    void wrapsAndCentresWords();
};

void TextLabelTest::linesAsOnWindows_data() {
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<int>("ascent");
    QTest::addColumn<int>("pitch");
    QTest::newRow("11 px") << 11 << false << 11 << 13;
    QTest::newRow("11 px bold") << 11 << true << 11 << 13;
    QTest::newRow("12 px") << 12 << false << 12 << 14;
    QTest::newRow("13 px bold") << 13 << true << 13 << 16;
    QTest::newRow("16 px bold") << 16 << true << 16 << 19;
}

// Capitals stand on the baseline, one ascent below the top; the next line's capitals stand one
// pitch lower, with clear rows between the two.
void TextLabelTest::linesAsOnWindows() {
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);
    QFETCH(int, ascent);
    QFETCH(int, pitch);
    TextLabel label;
    label.setFont(tahomaFont(pixelSize, bold));
    label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label.setGeometry(0, 0, 120, 3 * pitch);
    QCOMPARE(label.lineMetrics().pitch(), pitch);

    label.setText(QStringLiteral("НЕ"));
    QList<QPair<int, int>> bands = inkBands(render(label));
    QCOMPARE(bands.size(), 1);
    QCOMPARE(bands[0].second, ascent - 1);

    // A line feed alone breaks the line; the lower line's descender stays off the capitals.
    label.setText(QStringLiteral("Hyp\nНЕ"));
    bands = inkBands(render(label));
    QCOMPARE(bands.size(), 2);
    QCOMPARE(bands[1].second, ascent - 1 + pitch);
}

void TextLabelTest::wrapsAndCentresWords() {
    TextLabel label;
    label.setFont(tahomaFont(11));
    label.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label.setWordWrap(true);
    label.setGeometry(0, 0, 60, 40);
    label.setText(QStringLiteral("НЕ НЕ"));
    QCOMPARE(inkBands(render(label)).size(), 1);
    label.resize(20, 40);
    const QImage narrow = render(label);
    QCOMPARE(inkBands(narrow).size(), 2);
    // Centred as the toolkit's own label centres each line.
    QLabel plain(label.text());
    plain.setFont(label.font());
    plain.setAlignment(label.alignment());
    plain.setWordWrap(true);
    plain.setGeometry(label.geometry());
    QCOMPARE(inkColumns(narrow), inkColumns(render(plain)));
}

QTEST_MAIN(TextLabelTest)
#include "TextLabelTest.moc"
