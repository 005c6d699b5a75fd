#include "Fonts.h"

#include <fontconfig/fontconfig.h>

#include <cstring>
#include <vector>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHash>
#include <QRawFont>
#include <QStringList>
#include <QtEndian>

#include "MediaResources.h"

namespace {

constexpr auto kFallbackFamily = "Tahoma";

// The bold file carries complete bitmap strikes for these sizes only: at 13 px its Latin letters
// and digits have none, at 16 px no letter the window shows has one, and its outlines are drawn
// at regular weight.
constexpr int kSmallestBitmapBold = 9;
constexpr int kLargestBitmapBold = 12;

// Offsets of the values read from the font's tables.
constexpr int kHheaLineGap = 8;
constexpr int kOs2WinAscent = 74;
constexpr int kOs2WinDescent = 76;

template <typename T>
bool readBigEndian(const QByteArray& table, int offset, T& value) {
    if (offset + int(sizeof(T)) > table.size()) {
        return false;
    }
    value = qFromBigEndian<T>(table.constData() + offset);
    return true;
}

LineMetrics readLineMetrics(const QFont& font) {
    const QRawFont raw = QRawFont::fromFont(font);
    const QByteArray os2 = raw.fontTable("OS/2");
    const QByteArray hhea = raw.fontTable("hhea");
    quint16 winAscent = 0;
    quint16 winDescent = 0;
    qint16 lineGap = 0;
    const qreal unitsPerEm = raw.unitsPerEm();
    if (!readBigEndian(os2, kOs2WinAscent, winAscent) ||
        !readBigEndian(os2, kOs2WinDescent, winDescent) ||
        !readBigEndian(hhea, kHheaLineGap, lineGap) || unitsPerEm <= 0) {
        const QFontMetrics metrics(font);
        return {metrics.ascent(), metrics.descent(), qMax(0, metrics.leading())};
    }
    const qreal scale = QFontInfo(font).pixelSize() / unitsPerEm;
    return {qRound(winAscent * scale), qRound(winDescent * scale),
            qMax(0, qRound(lineGap * scale))};
}

// Big-endian numbers of a font file by their offset; one that lies past the end reads as 0 and
// marks the reader failed.
struct FontReader {
    const QByteArray& data;
    bool ok = true;

    template <typename T>
    T at(qint64 offset) {
        if (offset < 0 || offset + qint64(sizeof(T)) > data.size()) {
            ok = false;
            return 0;
        }
        return qFromBigEndian<T>(data.constData() + offset);
    }

    // Where a table starts, or -1.
    qint64 table(const char (&tag)[5]) {
        const quint16 count = at<quint16>(4);
        for (qint64 record = 12; record < 12 + 16 * qint64(count); record += 16) {
            if (ok && record + 4 <= data.size() &&
                std::memcmp(data.constData() + record, tag, 4) == 0) {
                return at<quint32>(record + 8);
            }
        }
        return -1;
    }
};

// Which glyphs of the font draw a letter of the Latin, Greek or Cyrillic scripts, read from its
// Unicode character map (format 4). Asking the toolkit instead would load the font once more,
// which costs more than all the rest of the centring.
std::vector<bool> letterGlyphs(FontReader& read) {
    std::vector<bool> isLetter;
    const qint64 cmap = read.table("cmap");
    if (cmap < 0) {
        return isLetter;
    }
    qint64 map = -1;
    const quint16 count = read.at<quint16>(cmap + 2);
    for (qint64 record = cmap + 4; record < cmap + 4 + 8 * qint64(count); record += 8) {
        const quint16 platform = read.at<quint16>(record);
        const quint16 encoding = read.at<quint16>(record + 2);
        const qint64 subtable = cmap + read.at<quint32>(record + 4);
        if ((platform == 3 && encoding == 1) || (platform == 0 && encoding == 3)) {
            if (read.at<quint16>(subtable) == 4) {
                map = subtable;
            }
        }
    }
    if (map < 0 || !read.ok) {
        return isLetter;
    }
    const qint64 segments = read.at<quint16>(map + 6) / 2;
    const qint64 ends = map + 14;
    const qint64 starts = ends + 2 * segments + 2;
    const qint64 deltas = starts + 2 * segments;
    const qint64 rangeOffsets = deltas + 2 * segments;
    for (qint64 i = 0; i < segments && read.ok; ++i) {
        const int first = read.at<quint16>(starts + 2 * i);
        const int last = read.at<quint16>(ends + 2 * i);
        const quint16 delta = read.at<quint16>(deltas + 2 * i);
        const qint64 rangeOffset = read.at<quint16>(rangeOffsets + 2 * i);
        for (int c = first; c <= last && c < 0x530 && read.ok; ++c) {
            if (!QChar::isLetter(char32_t(c))) {
                continue;
            }
            quint16 glyph = 0;
            if (rangeOffset == 0) {
                glyph = quint16(c + delta);
            } else if (const quint16 stored =
                           read.at<quint16>(rangeOffsets + 2 * i + rangeOffset + 2 * (c - first));
                       stored != 0) {
                glyph = quint16(stored + delta);
            }
            if (glyph != 0) {
                if (glyph >= isLetter.size()) {
                    isLetter.resize(glyph + 1);
                }
                isLetter[glyph] = true;
            }
        }
    }
    return isLetter;
}

// Some bitmaps are narrower than their advance leaves room for and are set flush left: "ф" of
// the 11-pixel bold strike has no blank column before it and two after, so with the one before
// "и" a hole of three opens inside "официальный". Such a letter is centred in its advance,
// which stays as it is: lines keep their length and the font its layout.
void centreNarrowLetters(QByteArray& font) {
    FontReader read{font};
    const qint64 eblc = read.table("EBLC");
    const qint64 ebdt = read.table("EBDT");
    if (eblc < 0 || ebdt < 0) {
        return;
    }
    const std::vector<bool> isLetter = letterGlyphs(read);
    const quint32 strikes = read.at<quint32>(eblc + 4);
    for (quint32 strike = 0; strike < strikes && read.ok; ++strike) {
        const qint64 size = eblc + 8 + 48 * qint64(strike);
        const qint64 array = eblc + read.at<quint32>(size);
        const quint32 subtables = read.at<quint32>(size + 8);
        for (quint32 i = 0; i < subtables && read.ok; ++i) {
            const quint16 first = read.at<quint16>(array + 8 * i);
            const quint16 last = read.at<quint16>(array + 8 * i + 2);
            const qint64 subtable = array + read.at<quint32>(array + 8 * i + 4);
            const quint16 indexFormat = read.at<quint16>(subtable);
            const quint16 imageFormat = read.at<quint16>(subtable + 2);
            const qint64 images = ebdt + read.at<quint32>(subtable + 4);
            // Offsets of four or of two bytes a glyph, to images that open with small metrics.
            if ((indexFormat != 1 && indexFormat != 3) || (imageFormat != 1 && imageFormat != 2)) {
                continue;
            }
            const int step = indexFormat == 1 ? 4 : 2;
            for (quint32 glyph = first; glyph <= last && read.ok; ++glyph) {
                if (glyph >= isLetter.size() || !isLetter[glyph]) {
                    continue;
                }
                const qint64 at = subtable + 8 + step * qint64(glyph - first);
                const quint32 offset = step == 4 ? read.at<quint32>(at) : read.at<quint16>(at);
                const quint32 next =
                    step == 4 ? read.at<quint32>(at + 4) : read.at<quint16>(at + 2);
                if (next <= offset) {
                    continue;
                }
                // Height, width, left bearing (signed), top bearing, advance; the bitmaps are
                // cropped to their ink.
                const qint64 metrics = images + offset;
                const int width = read.at<quint8>(metrics + 1);
                const int left = read.at<qint8>(metrics + 2);
                const int right = read.at<quint8>(metrics + 4) - left - width;
                if (read.ok && width > 0 && right - left >= 2) {
                    font[metrics + 2] = char(left + (right - left) / 2);
                }
            }
        }
    }
}

// The window draws with its built-in fonts alone. Reading the system's font configuration
// (dozens of files) and listing every installed font weighed on the start (bench/README.md);
// an empty configuration does neither. Must come before the toolkit's first use of a font.
void useOnlyBuiltinFonts() {
    FcConfig* config = FcConfigCreate();
    if (config) {
        // The library keeps a reference of its own to the current configuration.
        FcConfigSetCurrent(config);
        FcConfigDestroy(config);
    }
}

QString registerFont(const QByteArray& data) {
    const int id = QFontDatabase::addApplicationFontFromData(data);
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.first();
}

}  // namespace

QString loadBuiltinFonts() {
    static const QString family = [] {
        QByteArray regularData = readResource(QStringLiteral(":/fonts/tahoma.ttf"));
        QByteArray boldData = readResource(QStringLiteral(":/fonts/tahomabd.ttf"));
        if (regularData.isEmpty() && boldData.isEmpty()) {
            return QString();
        }
        useOnlyBuiltinFonts();
        centreNarrowLetters(regularData);
        centreNarrowLetters(boldData);
        const QString regular = regularData.isEmpty() ? QString() : registerFont(regularData);
        const QString bold = boldData.isEmpty() ? QString() : registerFont(boldData);
        return regular.isEmpty() ? bold : regular;
    }();
    return family;
}

QFont tahomaFont(int pixelSize, bool bold, bool underline) {
    const QString family = loadBuiltinFonts();
    QFont font(family.isEmpty() ? QString::fromLatin1(kFallbackFamily) : family);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setUnderline(underline);
    // The bitmaps are what makes these fonts crisp at window sizes, and they are used only for
    // text drawn without antialiasing. The bold face has nothing else to offer: its outlines carry
    // the regular stroke, so antialiased bold would come out at regular weight.
    font.setStyleStrategy(QFont::NoAntialias);
    // Full hinting takes the advances from the bitmaps; lighter hinting keeps the outline's
    // fractional advances and opens gaps inside bold words.
    font.setHintingPreference(QFont::PreferFullHinting);
    if (bold && (pixelSize < kSmallestBitmapBold || pixelSize > kLargestBitmapBold)) {
        // Where the bold face has no bitmaps, embolden the regular face instead.
        font.setStyleName(QStringLiteral("Regular"));
    }
    return font;
}

LineMetrics windowsLineMetrics(const QFont& font) {
    // Each font's tables are read once: the window has four fonts and many labels.
    static QHash<QString, LineMetrics> known;
    const QString key = font.key();
    if (const auto found = known.constFind(key); found != known.constEnd()) {
        return *found;
    }
    return known[key] = readLineMetrics(font);
}
