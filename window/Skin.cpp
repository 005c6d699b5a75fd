#include "Skin.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include "Fonts.h"
#include "MediaResources.h"

namespace {

constexpr int kFormFontPixels = 11;

constexpr QColor kBlack{0, 0, 0};
constexpr QColor kWhite{255, 255, 255};
constexpr QColor kButtonLight{227, 227, 227};
constexpr QColor kButtonShadow{160, 160, 160};
constexpr QColor kButtonDarkShadow{105, 105, 105};
constexpr QColor kGrayText{109, 109, 109};
constexpr QColor kInfoBackground{255, 255, 225};
constexpr QColor kPurple{128, 0, 128};

}  // namespace

void Skin::apply(QApplication& app) {
    // Fusion draws the same on every platform and leaves the shading of frames to the palette.
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"))) {
        app.setStyle(style);
    }
    app.setPalette(palette());
    app.setFont(TahomaFont(kFormFontPixels));
    app.setStyleSheet(styleSheet());
}

QPalette Skin::palette() {
    struct RoleColour {
        QPalette::ColorRole role;
        QColor colour;
    };
    // The classic Windows system colours, with navy for selections.
    static constexpr RoleColour kColours[] = {
        {QPalette::Window, kButtonFace},
        {QPalette::WindowText, kBlack},
        {QPalette::Base, kWhite},
        {QPalette::AlternateBase, kButtonFace},
        {QPalette::Text, kBlack},
        {QPalette::BrightText, kWhite},
        {QPalette::Button, kButtonFace},
        {QPalette::ButtonText, kBlack},
        {QPalette::Light, kWhite},
        {QPalette::Midlight, kButtonLight},
        {QPalette::Mid, kButtonShadow},
        {QPalette::Dark, kButtonShadow},
        {QPalette::Shadow, kButtonDarkShadow},
        {QPalette::Highlight, kNavy},
        {QPalette::HighlightedText, kWhite},
        {QPalette::Link, kBlue},
        {QPalette::LinkVisited, kPurple},
        {QPalette::ToolTipBase, kInfoBackground},
        {QPalette::ToolTipText, kBlack},
        {QPalette::PlaceholderText, kGrayText},
    };
    QPalette palette;
    for (const RoleColour& entry : kColours) {
        palette.setColor(entry.role, entry.colour);
    }
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, kGrayText);
    }
    palette.setColor(QPalette::Disabled, QPalette::Base, kButtonFace);
    return palette;
}

QString Skin::styleSheet() {
    return QString::fromUtf8(ReadResource(QStringLiteral(":/skin/skin.qss")));
}
