/*
 * Checks that the program's own font is the one family registered, and that tahomaFont really
 * delivers it in the size, weight and underline asked for. initTestCase loads the fonts and keeps
 * the family name that later rows compare with. The last test draws sample text into an image and
 * counts pixels, since weight and crispness show only in what is drawn.
 */
#include <QtTest>

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>

#include "Fonts.h"

namespace {

// Pixel counts of one drawn text. The two overlap: a pixel of 100,100,100 is below 128 and so
// dark, and it is grey as well.
struct Ink {
    int dark = 0;
    // Pixels neither white nor black: what antialiasing leaves behind.
    int grey = 0;
};

Ink inkOf(const QFont& font, const QString& text) {
    QImage image(400, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // The y given is the baseline: 30 pixels are left above it and 10 below, room for the largest
    // size tested, 16.
    painter.drawText(4, 30, text);
    painter.end();

    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qGray(pixel) < 128) {
                ++ink.dark;
            }
            if (pixel != qRgb(255, 255, 255) && pixel != qRgb(0, 0, 0)) {
                ++ink.grey;
            }
        }
    }
    return ink;
}

}  // namespace

class FontsTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void resolvesToBuiltInFamily_data();
    void resolvesToBuiltInFamily();
    void boldIsBolderAndCrisp_data();
    void boldIsBolderAndCrisp();

  private:
    QString m_family;
};

void FontsTest::initTestCase() {
    m_family = loadBuiltinFonts();
    QVERIFY2(!m_family.isEmpty(), "the built-in fonts did not register");
    // Loading a second time has to give the same family again, so callers need not know whether
    // the fonts are loaded already.
    QCOMPARE(loadBuiltinFonts(), m_family);
    // The system's fonts stay unread: reading them doubled the cost of the fonts at start. The
    // toolkit lists its generic names whatever fonts there are.
    QStringList families = QFontDatabase::families();
    families.removeIf([](const QString& family) {
        return family == u"Monospace"_qs || family == u"Sans Serif"_qs || family == u"Serif"_qs;
    });
    QCOMPARE(families, QStringList{m_family});
}

void FontsTest::resolvesToBuiltInFamily_data() {
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");
    for (const int size : {11, 12, 13, 16}) {
        for (const bool bold : {false, true}) {
            const QByteArray name = QByteArray::number(size) + (bold ? " px bold" : " px regular");
            QTest::newRow(name.constData()) << size << bold;
        }
    }
}

void FontsTest::resolvesToBuiltInFamily() {
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);
    const QFont font = tahomaFont(pixelSize, bold);
    // QFontInfo describes the font that was actually matched, not the one requested, so a silent
    // fallback to another family or size shows up here.
    const QFontInfo info(font);
    QCOMPARE(info.family(), m_family);
    QCOMPARE(info.pixelSize(), pixelSize);
    QCOMPARE(info.bold(), bold);
    QVERIFY(tahomaFont(pixelSize, bold, true).underline());
}

void FontsTest::boldIsBolderAndCrisp_data() {
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<QString>("text");
    const QList<QPair<const char*, QString>> samples = {
        {"digits", QStringLiteral("+7 912 345 6789")},
        {"latin", QStringLiteral("www.example.ru")},
        {"cyrillic", QStringLiteral("Получить информацию")},
    };
    // Size and script are crossed, because a size may have bold bitmaps for one set of glyphs and
    // lack them for another.
    for (const int size : {11, 12, 13, 16}) {
        for (const auto& [name, text] : samples) {
            const QByteArray row = QByteArray::number(size) + " px " + name;
            QTest::newRow(row.constData()) << size << text;
        }
    }
}

// The bold file draws bold only from its bitmaps, and not for every glyph at every size; text
// that falls back to its outlines, or that is antialiased, comes out at regular weight.
void FontsTest::boldIsBolderAndCrisp() {
    QFETCH(int, pixelSize);
    QFETCH(QString, text);
    const Ink regular = inkOf(tahomaFont(pixelSize), text);
    const Ink bold = inkOf(tahomaFont(pixelSize, true), text);
    // With no regular ink at all the next check would hold for nothing, as 0 * 4 >= 0 * 5.
    QVERIFY(regular.dark > 0);
    // Bold needs at least a quarter more ink, in whole numbers to avoid rounding: against 100
    // regular pixels, 125 pass (500 >= 500) and 124 fail (496 < 500).
    QVERIFY2(bold.dark * 4 >= regular.dark * 5,
             qPrintable(QStringLiteral("bold %1 px against regular %2 px of ink")
                            .arg(bold.dark)
                            .arg(regular.dark)));
    // Pure black and white proves that the glyphs were drawn without antialiasing.
    QCOMPARE(regular.grey, 0);
    QCOMPARE(bold.grey, 0);
}

QTEST_MAIN(FontsTest)
#include "FontsTest.moc"
