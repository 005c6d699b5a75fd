/*
 * Builds the whole set of media files in memory, then writes to disk only those whose bytes differ
 * from what is already there. The fonts are loaded first, because their family name is needed for
 * painting, and a failure there ends the run before anything is painted or written. build()
 * collects paths and bytes in m_files and the text lines in m_manifest; writeAll() then compares
 * and saves. These members and the written count only grow, so one object serves one run.
 */
#include "MediaGenerator.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImageWriter>

#include "Banners.h"
#include "Encoders.h"
#include "Logos.h"
#include "Painting.h"
#include "PicturePainting.h"
#include "Sounds.h"

namespace mediagen {

namespace {

const char* const kFontFiles[] = {"fonts/tahoma.ttf", "fonts/tahomabd.ttf"};

// The two text fields are filled in by one two-argument arg() call, so a percent sequence inside
// the first is not taken for a marker by the second. The first logo, for instance, gives
// "GL2;0;0;media/logos/logo01.bmp;" with an empty last field.
QByteArray manifestLine(const char* list, int position, int ident, const QString& file,
                        const QString& description) {
    return QStringLiteral("%1;%2;%3;%4;%5\n")
        .arg(QLatin1String(list))
        .arg(position)
        .arg(ident)
        .arg(file, description)
        .toUtf8();
}

QByteArray encodePng(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.write(image.convertToFormat(QImage::Format_ARGB32));
    return bytes;
}

}  // namespace

MediaGenerator::MediaGenerator(QString resourcesDir) : m_resourcesDir(std::move(resourcesDir)) {}

Status MediaGenerator::run() {
    const Result<QString> family = loadFonts();
    if (!family) {
        return family.status();
    }
    build(*family);
    return writeAll();
}

// Each listed file must load, but the family returned is that of the last one. Fonts tells the
// weights apart only by its bold flag, so this relies on both files carrying the same family name.
Result<QString> MediaGenerator::loadFonts() const {
    QString family;
    for (const char* file : kFontFiles) {
        const QString path = QDir(m_resourcesDir).filePath(QLatin1String(file));
        const int id = QFontDatabase::addApplicationFont(path);
        // A negative id means that the file could not be loaded; the empty list lets one test
        // below cover that and a font without families.
        const QStringList families =
            id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) {
            return Status::error(QStringLiteral("cannot load the font %1").arg(path).toStdString());
        }
        family = families.first();
    }
    return family;
}

void MediaGenerator::build(const QString& family) {
    const Fonts fonts(family);

    const std::vector<Banner> banners = makeBanners(fonts);
    for (int i = 0; i < static_cast<int>(banners.size()); ++i) {
        const QString file = QStringLiteral("media/banners/banner%1.bmp").arg(i);
        add(file, encodeBmp24(banners[i].image));
        m_manifest += manifestLine("GL1", i, banners[i].ident, file, banners[i].link);
    }
    // A second pass keeps the headline lines together after all the picture lines. They repeat
    // position and ident, and their file field is empty.
    for (int i = 0; i < static_cast<int>(banners.size()); ++i) {
        m_manifest += manifestLine("GL1ALT", i, banners[i].ident, QString(), banners[i].headline);
    }

    const std::vector<QImage> logos = makeLogos(fonts);
    for (int i = 0; i < static_cast<int>(logos.size()); ++i) {
        // Files are numbered like the logo numbers of the link list, from 1.
        const QString file = QStringLiteral("media/logos/logo%1.bmp").arg(i + 1, 2, 10, QChar('0'));
        add(file, encodeBmp24(logos[i]));
        // Position and ident count from 0 although the file names count from 1, so logo01.bmp is
        // listed as 0.
        m_manifest += manifestLine("GL2", i, i, file, QString());
    }

    const std::vector<Sound> sounds = makeSounds();
    for (int i = 0; i < static_cast<int>(sounds.size()); ++i) {
        const QString file = QStringLiteral("media/sounds/wave%1.wav").arg(i);
        add(file, encodeWav(sounds[i].samples, kSampleRate));
        m_manifest += manifestLine("WL1", i, sounds[i].ident, file, QString());
    }

    // The flag has to match the encoder: this picture is stored with 16 bits, so its key colour
    // must stay distinct at 5-5-5 precision.
    add(QStringLiteral("media/img1.bmp"), encodeBmp16(paintPhone(fonts, true)));
    add(QStringLiteral("media/img2.bmp"), encodeBmp24(paintPortrait()));

    QImage blank(32, 32, QImage::Format_ARGB32);
    blank.fill(Qt::transparent);
    add(QStringLiteral("media/icons/window.ico"), encodeIco4(blank, vgaPalette()));
    add(QStringLiteral("media/icons/window.png"), encodePng(blank));
    const QImage handset = paintHandsetIcon();
    add(QStringLiteral("media/icons/app.ico"), encodeIco4(handset, vgaPalette()));
    add(QStringLiteral("media/icons/app.png"), encodePng(handset));

    m_manifest += manifestLine("SITE", 0, 0, QString(), QLatin1String(kMakerSite));
    // This stays last: the manifest is handed over as it is now, and a line appended later would
    // not reach the file.
    add(QStringLiteral("media/media.txt"), m_manifest);
}

void MediaGenerator::add(const QString& path, QByteArray bytes) {
    m_files.push_back({path, std::move(bytes)});
}

// Stops at the first failure; files written before it stay on disk and stay counted.
Status MediaGenerator::writeAll() {
    const QDir root(m_resourcesDir);
    for (const File& file : m_files) {
        const QString path = root.filePath(file.path);
        QFile existing(path);
        // A missing or unreadable file fails the open and falls through to be written like a
        // changed one.
        if (existing.open(QIODevice::ReadOnly) && existing.readAll() == file.bytes) {
            continue;
        }
        existing.close();
        if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
            return Status::error(
                QStringLiteral("cannot create the folder of %1").arg(path).toStdString());
        }
        QFile out(path);
        // A short write counts as a failure too, so m_written includes only files whose write
        // accepted every byte.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(file.bytes) != file.bytes.size()) {
            return Status::error(QStringLiteral("cannot write %1").arg(path).toStdString());
        }
        ++m_written;
    }
    return {};
}

}  // namespace mediagen
