#include "Fonts.h"

#include <fontconfig/fontconfig.h>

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
        const QByteArray regularData = readResource(QStringLiteral(":/fonts/tahoma.ttf"));
        const QByteArray boldData = readResource(QStringLiteral(":/fonts/tahomabd.ttf"));
        if (regularData.isEmpty() && boldData.isEmpty()) {
            return QString();
        }
        useOnlyBuiltinFonts();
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
