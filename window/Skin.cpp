#include "Skin.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOptionFrame>
#include <utility>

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

constexpr QColor kEditBorder{127, 157, 185};
constexpr QColor kEditHoverBorder{60, 95, 200};
constexpr QColor kEditFocusBorder{0, 0, 255};
constexpr QColor kEditDisabledBorder{180, 191, 214};
// One pixel of border and two of padding either side of the text.
constexpr QMargins kEditContents{3, 1, 3, 1};

// Fusion, with the edits drawn in code: a style sheet on the application sends every control
// of the window through the sheet's style, which cost a twentieth of the start, when the edits
// are all it skins on the first paint. Menus, buttons and tooltips, which come later, take the
// sheet on themselves as they are polished.
class SkinStyle : public QProxyStyle {
  public:
    SkinStyle(QStyle* base, QString sheet) : QProxyStyle(base), m_sheet(std::move(sheet)) {}

    using QProxyStyle::polish;
    void polish(QWidget* widget) override {
        QProxyStyle::polish(widget);
        if (qobject_cast<QLineEdit*>(widget) != nullptr) {
            // The border follows the mouse.
            widget->setAttribute(Qt::WA_Hover);
        } else if (m_sheet.isEmpty() || widget->styleSheet() == m_sheet) {
            return;
        } else if (widget->inherits("QTipLabel")) {
            // The toolkit gives each tooltip an empty sheet of its own when it shows, so that
            // it looks up its owner's sheets; the skin's takes its place.
            widget->setStyleSheet(m_sheet);
        } else if (widget->styleSheet().isEmpty() &&
                   (qobject_cast<QMenu*>(widget) != nullptr ||
                    qobject_cast<QPushButton*>(widget) != nullptr)) {
            widget->setStyleSheet(m_sheet);
        }
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_DefaultFrameWidth && qobject_cast<const QLineEdit*>(widget) != nullptr) {
            return 1;
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget) const override {
        if (element == SE_LineEditContents) {
            return option->rect - kEditContents;
        }
        return QProxyStyle::subElementRect(element, option, widget);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_PanelLineEdit) {
            painter->fillRect(option->rect, option->palette.base());
            const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
            if (frame != nullptr && frame->lineWidth > 0) {
                drawEditBorder(option, painter);
            }
            return;
        }
        if (element == PE_FrameLineEdit) {
            drawEditBorder(option, painter);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

  private:
    static void drawEditBorder(const QStyleOption* option, QPainter* painter) {
        QColor colour = kEditBorder;
        if (!option->state.testFlag(State_Enabled)) {
            colour = kEditDisabledBorder;
        } else if (option->state.testFlag(State_HasFocus)) {
            colour = kEditFocusBorder;
        } else if (option->state.testFlag(State_MouseOver)) {
            colour = kEditHoverBorder;
        }
        drawBorder(option->rect, colour, painter);
    }

    static void drawBorder(const QRect& r, const QColor& colour, QPainter* painter) {
        painter->fillRect(QRect(r.left(), r.top(), r.width(), 1), colour);
        painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), colour);
        painter->fillRect(QRect(r.left(), r.top(), 1, r.height()), colour);
        painter->fillRect(QRect(r.right(), r.top(), 1, r.height()), colour);
    }

    QString m_sheet;
};

}  // namespace

void Skin::apply(QApplication& app) {
    // Fusion draws the same on every platform and leaves the shading of frames to the palette.
    app.setStyle(new SkinStyle(QStyleFactory::create(QStringLiteral("Fusion")), styleSheet()));
    app.setPalette(palette());
    app.setFont(tahomaFont(kFormFontPixels));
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
    return QString::fromUtf8(readResource(QStringLiteral(":/skin/skin.qss")));
}

void Skin::drawFocusMark(QPainter& painter, const QRect& rect) {
    if (rect.width() < 2 || rect.height() < 2) {
        return;
    }
    // Pixels are numbered round the edge, so that the dots keep their turn at the corners.
    int step = 0;
    const auto dot = [&painter, &step](int x, int y) {
        painter.fillRect(QRect(x, y, 1, 1), step++ % 2 == 0 ? kNavy : kWhite);
    };
    for (int x = rect.left(); x < rect.right(); ++x) {
        dot(x, rect.top());
    }
    for (int y = rect.top(); y < rect.bottom(); ++y) {
        dot(rect.right(), y);
    }
    for (int x = rect.right(); x > rect.left(); --x) {
        dot(x, rect.bottom());
    }
    for (int y = rect.bottom(); y > rect.top(); --y) {
        dot(rect.left(), y);
    }
}
