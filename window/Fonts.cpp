#include "Fonts.h"

#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <QStringList>

#include "MediaResources.h"

namespace {

constexpr auto kFallbackFamily = "Tahoma";

// The bold file carries complete bitmap strikes for these sizes only: at 13 px its Latin letters
// and digits have none, at 16 px no letter the window shows has one, and its outlines are drawn
// at regular weight.
constexpr int kSmallestBitmapBold = 9;
constexpr int kLargestBitmapBold = 12;

// The window draws with its built-in fonts alone. Reading the system's font configuration
// (dozens of files) and listing every installed font took a sixth of the start; an empty
// configuration does neither. Must come before the toolkit's first use of a font.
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

QString LoadBuiltinFonts() {
    static const QString family = [] {
        const QByteArray regularData = ReadResource(QStringLiteral(":/fonts/tahoma.ttf"));
        const QByteArray boldData = ReadResource(QStringLiteral(":/fonts/tahomabd.ttf"));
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

QFont TahomaFont(int pixelSize, bool bold, bool underline) {
    const QString family = LoadBuiltinFonts();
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
