// Draws every picture and sound built into the program on one sheet, for a person to look
// over: banners with their links, logos with their numbers and sizes, the two pictures as the
// window draws them, the icons, and the sounds as waveforms.
#include <QApplication>
#include <QBitmap>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QTextStream>

#include "BitmapList.h"
#include "Fonts.h"
#include "MediaResources.h"
#include "SoundOutput.h"
#include "WaveImage.h"
#include "WaveList.h"

namespace {

constexpr int kMargin = 12;
constexpr int kSheetWidth = 1000;
constexpr QColor kPanel{240, 240, 240};

// The bottom-left pixel is taken as background, and every pixel of exactly that colour becomes
// see-through, inside the picture as well as around it.
QPixmap transparent(const QImage& image) {
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setMask(QBitmap::fromImage(
        image.createMaskFromColor(image.pixel(0, image.height() - 1), Qt::MaskInColor)));
    return pixmap;
}

// Reads the data as signed 16-bit samples and draws one vertical line per pixel column, from the
// lowest sample of its share to the highest. A wave that does not parse, or has no samples, leaves
// a white box with its caption.
void drawWave(QPainter& p, const QRect& box, const QByteArray& wav, const QString& caption) {
    p.fillRect(box, Qt::white);
    p.setPen(QColor(0, 0, 128));
    const auto image = WaveImage::parse(wav);
    if (image && !image->samples.isEmpty()) {
        const auto* samples = reinterpret_cast<const qint16*>(image->samples.constData());
        const qsizetype count = image->samples.size() / 2;
        for (int x = 0; x < box.width(); ++x) {
            // Both start at zero, so each line touches the middle, and a column without samples (a
            // wave shorter than the box is wide) still gets a point there.
            qint16 low = 0;
            qint16 high = 0;
            // Multiplying before dividing shares out the samples without gaps or overlaps: of 1000
            // samples in 416 columns, the first takes 0 and 1, the second 2 and 3, the third 4 to
            // 6.
            for (qsizetype i = count * x / box.width(); i < count * (x + 1) / box.width(); ++i) {
                low = std::min(low, samples[i]);
                high = std::max(high, samples[i]);
            }
            const int mid = box.center().y();
            const int half = box.height() / 2;
            // Screen y grows downwards, so the value is subtracted. In a box 56 high, a sample of
            // -32768 lands 28 pixels below the middle.
            p.drawLine(box.left() + x, mid - high * half / 32768, box.left() + x,
                       mid - low * half / 32768);
        }
    }
    p.setPen(Qt::black);
    p.drawText(box.adjusted(4, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, caption);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Checked after QApplication is made, which takes Qt's own options such as -platform out of
    // argc.
    if (argc != 2) {
        QTextStream(stderr) << "Usage: sotoskop-contactsheet OUTPUT.png\n";
        return 2;
    }
    loadBuiltinFonts();
    const BitmapList banners = BitmapList::fromResources(QStringLiteral("GL1"));
    const BitmapList logos = BitmapList::fromResources(QStringLiteral("GL2"));
    const WaveList sounds =
        WaveList::fromResources(QStringLiteral("WL1"), std::make_unique<NoSoundDevice>());

    // Taller than needed: only the part down to the final y is saved.
    QImage sheet(kSheetWidth, 2400, QImage::Format_RGB32);
    sheet.fill(kPanel);
    QPainter p(&sheet);
    p.setFont(tahomaFont(11));
    int y = kMargin;

    for (int i = 0; i < banners.count(); ++i) {
        const int x = kMargin + (i % 2) * 490;
        p.drawImage(x, y, banners.picture(i));
        p.drawText(x, y + 74,
                   QStringLiteral("%1 · Ident %2 · %3")
                       .arg(i)
                       .arg(banners.Ident(i))
                       .arg(banners.Description(i)));
        // A row ends after its right-hand banner or after the last one, so an odd count still
        // moves y past the banner standing alone.
        if (i % 2 == 1 || i + 1 == banners.count()) {
            y += 84;
        }
    }

    int x = kMargin;
    int rowHeight = 0;
    for (int i = 0; i < logos.count(); ++i) {
        const QImage logo = logos.picture(i);
        if (x + logo.width() > kSheetWidth - kMargin) {
            x = kMargin;
            // The tallest logo sets the step; the 22 pixels leave room for the caption under it.
            y += rowHeight + 22;
            rowHeight = 0;
        }
        p.drawImage(x, y, logo);
        p.drawText(x, y + logo.height() + 13,
                   QStringLiteral("%1: %2×%3").arg(i + 1).arg(logo.width()).arg(logo.height()));
        x += logo.width() + kMargin;
        rowHeight = std::max(rowHeight, logo.height());
    }
    // The last row never reaches the wrap above, so its height is added here.
    y += rowHeight + 30;

    x = kMargin;
    for (const char* path : {":/media/img1.bmp", ":/media/img2.bmp"}) {
        const QImage picture = QImage::fromData(readResource(QString::fromLatin1(path)));
        p.drawPixmap(x, y, transparent(picture));
        p.drawText(x, y + 200, QString::fromLatin1(path));
        x += 160;
    }
    // x carries on from the pictures: the icons stand at 332 and 452, and the waves start at 572,
    // all from the same y.
    for (const char* path : {":/media/icons/window.ico", ":/media/icons/app.ico"}) {
        QPixmap icon;
        icon.loadFromData(readResource(QString::fromLatin1(path)));
        p.fillRect(x, y, 32, 32, Qt::white);
        p.drawPixmap(x, y, icon);
        p.drawPixmap(x, y + 40, icon.scaled(96, 96));
        p.drawText(x, y + 150, QString::fromLatin1(path).section(QLatin1Char('/'), -1));
        x += 120;
    }
    for (int i = 0; i < sounds.count(); ++i) {
        const QByteArray wav = sounds.wave(i);
        const auto image = WaveImage::parse(wav);
        // Two bytes a sample: 22050 bytes at a rate of 11025 make 1.000 s.
        const double seconds =
            image ? double(image->samples.size()) / (2.0 * image->sampleRate) : 0.0;
        drawWave(p, QRect(x, y + i * 64, kSheetWidth - x - kMargin, 56), wav,
                 QStringLiteral("%1 · Ident %2 · %3 bytes · %4 s")
                     .arg(i)
                     .arg(sounds.Ident(i))
                     .arg(wav.size())
                     .arg(seconds, 0, 'f', 3));
    }
    // This step holds three wave rows, the third ending at 184; a longer list needs a larger one,
    // or the copy below cuts it off.
    y += 220;
    p.end();
    // The file format follows from the ending of the name given. The exit code is 1 when saving
    // fails, and 2 was the wrong usage above.
    return sheet.copy(0, 0, kSheetWidth, y).save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
