/*
 * Checks the pictures, icons and sounds built into the program against the facts the rest of it
 * relies on: counts, order, idents, sizes and formats. The lists are loaded through BitmapList and
 * WaveList as well as read raw from the resources by way of the manifest, with a small header
 * reader for what a decoded picture no longer tells. The last two tests go over all the built-in
 * pictures, first for how they are stored and then for whether readPicture agrees with the
 * toolkit's own reader.
 */
#include <memory>
#include <optional>

#include <QResource>
#include <QtEndian>
#include <QtTest>

#include "BitmapList.h"
#include "MediaManifest.h"
#include "MediaResources.h"
#include "Pictures.h"
#include "SoundOutput.h"
#include "WaveImage.h"
#include "WaveList.h"

namespace {

// The two pictures, the banners and the logos, as the media manifest lists them.
QStringList builtinPictureFiles() {
    const QByteArray manifest = readResource(kMediaManifest);
    QStringList files = {u"media/img1.bmp"_qs, u"media/img2.bmp"_qs};
    for (const QString& list : {u"GL1"_qs, u"GL2"_qs}) {
        for (const MediaManifestEntry& entry : readManifest(manifest, list)) {
            files.push_back(entry.file);
        }
    }
    return files;
}

// The fields of a bitmap's header as they stand in the file, before a reader has converted the
// pixels.
struct BmpHeader {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    quint32 compression = 0;
    // Red, green and blue masks when the compression is bit fields.
    quint32 masks[3] = {};
};

std::optional<BmpHeader> readBmpHeader(const QByteArray& bytes) {
    // 54 bytes are the 14 of the file header and the 40 of the plain info header; with that many
    // present, the fixed offsets below stay inside the data.
    if (bytes.size() < 54 || !bytes.startsWith("BM")) {
        return std::nullopt;
    }
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    BmpHeader header;
    header.width = qFromLittleEndian<qint32>(p + 18);
    // A negative height marks rows stored top down; only the size matters here, so the sign is
    // dropped.
    header.height = qAbs(qFromLittleEndian<qint32>(p + 22));
    header.bitsPerPixel = qFromLittleEndian<quint16>(p + 28);
    header.compression = qFromLittleEndian<quint32>(p + 30);
    // The three masks follow the 54 bytes of headers and take 12 more, hence 66. When they are
    // absent the masks stay 0.
    if (header.compression == 3 && bytes.size() >= 66) {
        for (int i = 0; i < 3; ++i) {
            header.masks[i] = qFromLittleEndian<quint32>(p + 54 + 4 * i);
        }
    }
    return header;
}

QByteArray resourceOf(const QString& list, int position) {
    const std::vector<MediaManifestEntry> entries =
        readManifest(readResource(kMediaManifest), list);
    // A position past the end of the list makes at() throw instead of reading beyond it.
    return readResource(QStringLiteral(":/") + entries.at(std::size_t(position)).file);
}

constexpr int kBiRgb = 0;
constexpr int kBiBitFields = 3;

}  // namespace

class MediaTest : public QObject {
    Q_OBJECT

  private slots:
    void banners();
    void logos_data();
    void logos();
    void sounds();
    void pictures_data();
    void pictures();
    void windowIconShowsNothing();
    void picturesAreStoredCompressed();
    void picturesReadAsTheToolkitReadsThem();
};

void MediaTest::banners() {
    const BitmapList banners = BitmapList::fromResources("GL1");
    QCOMPARE(banners.count(), 9);
    // An ident is neither the position nor unique: position 5 has ident 8, and so has position 8.
    const QList<int> idents{0, 1, 2, 3, 4, 8, 6, 7, 8};
    for (int i = 0; i < banners.count(); ++i) {
        QCOMPARE(banners.picture(i).size(), QSize(468, 60));
        QCOMPARE(banners.Ident(i), idents[i]);
        const QString link = banners.Description(i);
        QVERIFY2(link.size() >= 22 && link.size() <= 32, qPrintable(link));
        QVERIFY2(QUrl(link, QUrl::StrictMode).isValid() && link.startsWith("http"),
                 qPrintable(link));
        const QByteArray bytes = resourceOf("GL1", i);
        // A row is 468 * 3 = 1404 bytes, already a multiple of 4 and so without padding; 60 rows
        // make 84240, and 54 bytes of headers bring it to 84294.
        QCOMPARE(bytes.size(), 84294);
        QCOMPARE(readBmpHeader(bytes)->bitsPerPixel, 24);
    }
    // Positions 3, 6 and 7 share one link, while position 4 between them has another.
    QCOMPARE(banners.Description(6), banners.Description(3));
    QCOMPARE(banners.Description(7), banners.Description(3));
    QVERIFY(banners.Description(4) != banners.Description(3));
}

void MediaTest::logos_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<QSize>("size");

    // In manifest order, as the row's position picks both the logo and its expected size.
    const QSize sizes[] = {
        {113, 89}, {152, 95},  {174, 49},  {178, 34},  {178, 56}, {178, 40},  {178, 96}, {133, 96},
        {84, 55},  {178, 38},  {178, 125}, {165, 84},  {138, 38}, {133, 127}, {178, 60}, {178, 53},
        {178, 47}, {151, 49},  {124, 86},  {178, 31},  {178, 51}, {178, 51},  {178, 63}, {178, 34},
        {178, 88}, {150, 127}, {109, 103}, {178, 114}, {178, 62}, {178, 30},  {178, 89}};
    for (int i = 0; i < int(std::size(sizes)); ++i) {
        QTest::addRow("logo %d", i + 1) << i << sizes[i];
    }
}

void MediaTest::logos() {
    QFETCH(int, position);
    QFETCH(QSize, size);
    // Static, so the logos are unpacked once and not again for each of the 31 rows.
    static const BitmapList logos = BitmapList::fromResources("GL2");
    QCOMPARE(logos.count(), 31);
    QCOMPARE(logos.picture(position).size(), size);
    // Unlike the banners, the logos have idents equal to their positions.
    QCOMPARE(logos.Ident(position), position);
    QCOMPARE(readBmpHeader(resourceOf("GL2", position))->bitsPerPixel, 24);
}

void MediaTest::sounds() {
    // Nothing is played here, so the list gets an output without a device.
    const WaveList waves = WaveList::fromResources("WL1", std::make_unique<NoSoundDevice>());
    QCOMPARE(waves.count(), 3);
    // The idents are not in order: ident 0 belongs to the last wave.
    const int idents[] = {1, 2, 0};
    const int sizes[] = {7468, 9028, 21358};
    for (int i = 0; i < waves.count(); ++i) {
        QCOMPARE(waves.Ident(i), idents[i]);
        QCOMPARE(waves.wave(i).size(), sizes[i]);
        const std::optional<WaveImage> image = WaveImage::parse(waves.wave(i));
        QVERIFY(image);
        QCOMPARE(image->channels, 1);
        QCOMPARE(image->bitsPerSample, 16);
        QCOMPARE(image->sampleRate, 22050);
    }
}

void MediaTest::pictures_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("bitsPerPixel");

    QTest::newRow("img1") << ":/media/img1.bmp" << 16;
    QTest::newRow("img2") << ":/media/img2.bmp" << 24;
}

void MediaTest::pictures() {
    QFETCH(QString, path);
    QFETCH(int, bitsPerPixel);
    const QByteArray bytes = readResource(path);
    const std::optional<BmpHeader> header = readBmpHeader(bytes);
    QVERIFY(header);
    QCOMPARE(header->width, 140);
    QCOMPARE(header->height, 187);
    QCOMPARE(header->bitsPerPixel, bitsPerPixel);
    if (bitsPerPixel == 16) {
        // Plain 16-bit pixels are 5-5-5; bit fields must say the same.
        QVERIFY(header->compression == kBiRgb || header->compression == kBiBitFields);
        if (header->compression == kBiBitFields) {
            // Five bits each: red in bits 10 to 14, green in 5 to 9, blue in 0 to 4. Masks for
            // 5-6-5 would fail here.
            QCOMPARE(header->masks[0], 0x7c00u);
            QCOMPARE(header->masks[1], 0x03e0u);
            QCOMPARE(header->masks[2], 0x001fu);
        }
    }
    // The header has been checked by hand; this makes sure that the toolkit can decode the pixels
    // as well.
    QCOMPARE(QImage::fromData(bytes).size(), QSize(140, 187));
}

void MediaTest::windowIconShowsNothing() {
    const QByteArray bytes = readResource(":/media/icons/window.ico");
    // 6 bytes of icon directory and one entry of 16, which covers the offsets read below.
    QVERIFY(bytes.size() >= 22);
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    QCOMPARE(qFromLittleEndian<quint16>(p + 2), quint16(1));  // an icon, not a cursor
    QCOMPARE(qFromLittleEndian<quint16>(p + 4), quint16(1));  // one image
    // The entry starts at offset 6 with the width, the height and the number of colours, one byte
    // each.
    QCOMPARE(int(p[6]), 32);
    QCOMPARE(int(p[7]), 32);
    QCOMPARE(int(p[8]), 16);

    // The window reads the PNG twin; both must be the same blank picture.
    const QImage icon = QImage::fromData(bytes, "ICO");
    const QImage twin = QImage::fromData(readResource(":/media/icons/window.png"), "PNG");
    for (const QImage& image : {icon, twin}) {
        QCOMPARE(image.size(), QSize(32, 32));
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Fully transparent in each pixel, whatever colour lies underneath.
                QCOMPARE(qAlpha(image.pixel(x, y)), 0);
            }
        }
    }
}

// Pictures are unpacked when the window is loaded; only the sounds may be stored as played.
void MediaTest::picturesAreStoredCompressed() {
    const QStringList files = builtinPictureFiles();
    // Two pictures, nine banners and 31 logos; a short list would let the loop pass without
    // looking at them all.
    QCOMPARE(files.size(), 2 + 9 + 31);
    for (const QString& file : files) {
        const QResource resource(u":/"_qs + file);
        QVERIFY2(resource.isValid(), qPrintable(file));
        QVERIFY2(resource.compressionAlgorithm() != QResource::NoCompression, qPrintable(file));
    }
}

// The program reads its own plain bitmaps; every one must come out as the toolkit's reader gives
// it, and a kind it leaves to that reader (rows stored top down) still reads.
void MediaTest::picturesReadAsTheToolkitReadsThem() {
    for (const QString& file : builtinPictureFiles()) {
        const QString path = u":/"_qs + file;
        // Images in different formats never compare equal, so the toolkit's result is brought to
        // RGB32, the format readPicture has to return for these files.
        const QImage expected =
            QImage::fromData(readResource(path), "BMP").convertToFormat(QImage::Format_RGB32);
        QVERIFY2(!expected.isNull(), qPrintable(file));
        QCOMPARE(readPicture(path, "BMP"), expected);
    }

    QByteArray topDown = readResource(u":/media/img1.bmp"_qs);
    // Negating the height field at offset 22 turns 187 into -187. The pixel rows stay as they are
    // but are now read from the top, so the picture comes out upside down.
    qToLittleEndian<qint32>(-qFromLittleEndian<qint32>(topDown.constData() + 22),
                            topDown.data() + 22);
    // readPicture takes a path, so the changed bitmap goes into a file; the directory is removed
    // together with it when the test ends.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"top-down.bmp"_qs);
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(topDown);
    // Closed before it is read, so that the buffered bytes are in the file.
    out.close();
    // This file may come back in another format, hence the conversion. Flipping the original top
    // to bottom gives the picture that the negated height describes.
    QCOMPARE(readPicture(path, "BMP").convertToFormat(QImage::Format_RGB32),
             readPicture(u":/media/img1.bmp"_qs, "BMP").mirrored());
}

QTEST_MAIN(MediaTest)
#include "MediaTest.moc"
