/*
 * Checks how readManifest turns manifest text into the entries of one list, and how BitmapList
 * hands out its items by position. The manifest cases are table rows of input and expected
 * entries, flattened to strings so that QCOMPARE can show a difference.
 */
#include <QtTest>

#include "BitmapList.h"
#include "MediaManifest.h"

namespace {

QStringList flatten(const std::vector<MediaManifestEntry>& entries) {
    QStringList rows;
    for (const MediaManifestEntry& e : entries) {
        // The last two texts go in through one call, which fills both places in a single pass, so
        // a "%4" inside a file name would not be replaced by the description.
        rows << QStringLiteral("%1|%2|%3|%4")
                    .arg(e.position)
                    .arg(e.Ident)
                    .arg(e.file, e.Description);
    }
    return rows;
}

}  // namespace

class BitmapListTest : public QObject {
    Q_OBJECT

  private slots:
    void readsManifest_data();
    void readsManifest();
    void reachesItemsByPosition();
};

void BitmapListTest::readsManifest_data() {
    QTest::addColumn<QByteArray>("manifest");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("lines of the list only")
        << QByteArray(
               "GL1;0;0;media/b0.bmp;http://a.ru/\n"
               "GL2;0;0;media/l0.bmp;\n"
               "GL1;1;1;media/b1.bmp;http://b.ru/\n")
        << QStringList{"0|0|media/b0.bmp|http://a.ru/", "1|1|media/b1.bmp|http://b.ru/"};
    QTest::newRow("crlf and no final line break")
        << QByteArray("GL1;0;3;media/b0.bmp;http://a.ru/\r\nGL1;1;4;media/b1.bmp;x")
        << QStringList{"0|3|media/b0.bmp|http://a.ru/", "1|4|media/b1.bmp|x"};
    // Only the first four semicolons separate fields; whatever follows belongs to the link.
    QTest::newRow("semicolons in the link")
        << QByteArray("GL1;0;0;media/b0.bmp;http://a.ru/?a=1;b=2\n")
        << QStringList{"0|0|media/b0.bmp|http://a.ru/?a=1;b=2"};
    // The second field is the position and the third the ident: "GL1;2;0;c.bmp;" comes last with
    // position 2, though its ident is the lowest and its line the first.
    QTest::newRow("ordered by position, not by ident or line")
        << QByteArray("GL1;2;0;c.bmp;\nGL1;0;8;a.bmp;\nGL1;1;5;b.bmp;\n")
        << QStringList{"0|8|a.bmp|", "1|5|b.bmp|", "2|0|c.bmp|"};
    // In turn: no fifth field, a position and an ident that are not numbers, a negative position,
    // another list whose name merely begins with GL1, and a blank line. The good last line shows
    // that reading goes on past them, and that positions may start above 0.
    QTest::newRow("malformed lines left out") << QByteArray(
                                                     "GL1;0;0;a.bmp\n"
                                                     "GL1;x;0;b.bmp;\n"
                                                     "GL1;1;y;c.bmp;\n"
                                                     "GL1;-1;0;d.bmp;\n"
                                                     "GL10;0;0;e.bmp;\n"
                                                     "\n"
                                                     "GL1;3;3;f.bmp;ok\n")
                                              << QStringList{"3|3|f.bmp|ok"};
    QTest::newRow("empty") << QByteArray() << QStringList();
}

void BitmapListTest::readsManifest() {
    QFETCH(QByteArray, manifest);
    QFETCH(QStringList, entries);
    QCOMPARE(flatten(readManifest(manifest, "GL1")), entries);
}

void BitmapListTest::reachesItemsByPosition() {
    // The pictures differ in size and colour, so mixing up the two items cannot go unnoticed.
    QImage first(2, 1, QImage::Format_RGB32);
    first.fill(Qt::red);
    QImage second(1, 3, QImage::Format_RGB32);
    second.fill(Qt::green);
    const BitmapList list({{first, 8, "http://a.ru/"}, {second, 5, "http://b.ru/"}});

    QCOMPARE(list.count(), 2);
    QCOMPARE(list.picture(1), second);
    QCOMPARE(list.Ident(0), 8);
    QCOMPARE(list.Description(1), u"http://b.ru/"_qs);
    // The nearest positions on either side of the valid 0 and 1; both must give empty values.
    for (int outside : {-1, 2}) {
        QVERIFY(list.picture(outside).isNull());
        QCOMPARE(list.Ident(outside), 0);
        QVERIFY(list.Description(outside).isEmpty());
    }
    QCOMPARE(BitmapList().count(), 0);
}

QTEST_MAIN(BitmapListTest)
#include "BitmapListTest.moc"
