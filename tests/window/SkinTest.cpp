/*
 * Renders standard Qt controls under the skin and compares single pixels with the expected
 * colours. The skin is applied once before any control exists, and a guard set before each test
 * turns a style sheet warning into a failure. For the pixel table, make builds a control, grab
 * polishes and renders it unshown, and controlPixels reads one point of the image. The prefix test
 * counts text pixels instead, and the tooltip test shows a window, because it needs Qt's own
 * tooltip on screen.
 */
#include <QtTest>

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QToolTip>
#include <memory>

#include "Fonts.h"
#include "Skin.h"

namespace {

// The kinds a table row can name; make turns each into a widget.
enum class Control { Edit, Prefix, Button, RaisedPanel, LoweredBevel };

// Each control at the size the window gives it.
std::unique_ptr<QWidget> make(Control control) {
    switch (control) {
        case Control::Edit: {
            auto edit = std::make_unique<QLineEdit>();
            edit->resize(211, 27);
            return edit;
        }
        case Control::Prefix: {
            auto prefix = std::make_unique<QLineEdit>(QStringLiteral("+7"));
            prefix->setFont(tahomaFont(16, true));
            prefix->setReadOnly(true);
            // Disabled as well as read-only, so the face and text colours tested are those of a
            // disabled edit.
            prefix->setEnabled(false);
            prefix->resize(38, 27);
            return prefix;
        }
        case Control::Button: {
            auto button = std::make_unique<QPushButton>(QStringLiteral("Получить"));
            button->resize(112, 25);
            return button;
        }
        case Control::RaisedPanel: {
            auto panel = std::make_unique<QFrame>();
            // This panel and the bevel below share one frame shape; Raised or Sunken decides which
            // two edges are lit and which are shaded.
            panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
            panel->resize(638, 358);
            return panel;
        }
        case Control::LoweredBevel: {
            auto bevel = std::make_unique<QFrame>();
            bevel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            bevel->resize(468, 129);
            return bevel;
        }
    }
    // Every enumerator returns above, so only a value outside the enum would get here.
    return nullptr;
}

QImage grab(QWidget& widget) {
    // Polishing normally comes with the first show. These widgets are never shown, so it is asked
    // for here, before the size and colours are read.
    widget.ensurePolished();
    return widget.grab().toImage();
}

// Only exact matches count: a pixel at the edge of a letter, blended with the background, is left
// out.
int countPixels(const QImage& image, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += image.pixelColor(x, y) == colour ? 1 : 0;
        }
    }
    return count;
}

// Qt keeps its tooltip class private, so the widget is found by class name among the top-level
// ones. Null means that none is on show yet.
QWidget* visibleTooltip() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel") && widget->isVisible()) {
            return widget;
        }
    }
    return nullptr;
}

const QColor kWhite(255, 255, 255);
const QColor kFace = Skin::kButtonFace;
const QColor kShadow(160, 160, 160);
const QColor kEditBorder(127, 157, 185);
const QColor kGrayText(109, 109, 109);

}  // namespace

// Lets a Control travel through the test table as a QVariant. It has to stand outside the
// anonymous namespace and before the first use as a column type.
Q_DECLARE_METATYPE(Control)

class SkinTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void init();
    void setsFontPaletteAndStyle();
    void controlPixels_data();
    void controlPixels();
    void prefixShowsItsText();
    void tooltipUsesInfoColours();
};

void SkinTest::initTestCase() {
    Skin::apply(*qApp);
}

// Set before each test and not once in initTestCase, because failOnWarning holds only for the test
// function under way.
void SkinTest::init() {
    // A sheet that does not parse is only reported, and leaves every control unskinned.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("stylesheet"),
                                            QRegularExpression::CaseInsensitiveOption));
}

void SkinTest::setsFontPaletteAndStyle() {
    QVERIFY(!Skin::styleSheet().isEmpty());
    // The sheet goes on the controls that take it, never on the whole application: that would
    // send every control through the sheet's style.
    QVERIFY(qApp->styleSheet().isEmpty());
    QPushButton button;
    // The test sets no sheet on the button, so the one found next can only have come with
    // polishing.
    button.ensurePolished();
    QCOMPARE(button.styleSheet(), Skin::styleSheet());
    // QFontInfo tells which font was really matched, where QFont would only repeat the request. A
    // built-in font that failed to load would show here.
    const QFontInfo font(QApplication::font());
    QCOMPARE(font.family(), loadBuiltinFonts());
    QCOMPARE(font.pixelSize(), 11);
    QVERIFY(!font.bold());
    QCOMPARE(QApplication::palette().color(QPalette::Window), kFace);
    QCOMPARE(QApplication::palette().color(QPalette::Highlight), Skin::kNavy);
}

void SkinTest::controlPixels_data() {
    QTest::addColumn<Control>("control");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("expected");
    // Points count from 0: a 638 x 358 panel ends at column 637 and row 357, a 468 x 129 bevel at
    // 467 and 128. Edges are read part of the way along, clear of the corners where lit and shaded
    // lines meet; the one corner tested, (0, 0), joins two lit lines.
    QTest::newRow("edit border") << Control::Edit << QPoint(0, 13) << kEditBorder;
    QTest::newRow("edit face") << Control::Edit << QPoint(105, 13) << kWhite;
    QTest::newRow("prefix border") << Control::Prefix << QPoint(0, 13) << QColor(180, 191, 214);
    // One pixel in from both edges, so this row also holds the border to a width of 1 px.
    QTest::newRow("prefix face") << Control::Prefix << QPoint(1, 1) << kFace;
    QTest::newRow("button border") << Control::Button << QPoint(0, 12) << Skin::kNavy;
    QTest::newRow("panel lit top left") << Control::RaisedPanel << QPoint(0, 0) << kWhite;
    QTest::newRow("panel lit left") << Control::RaisedPanel << QPoint(0, 179) << kWhite;
    QTest::newRow("panel shaded bottom") << Control::RaisedPanel << QPoint(319, 357) << kShadow;
    QTest::newRow("panel shaded right") << Control::RaisedPanel << QPoint(637, 179) << kShadow;
    QTest::newRow("panel face") << Control::RaisedPanel << QPoint(319, 179) << kFace;
    // A single lowered line: no second, lit line inside the shaded one.
    QTest::newRow("bevel shaded top") << Control::LoweredBevel << QPoint(200, 0) << kShadow;
    QTest::newRow("bevel shaded left") << Control::LoweredBevel << QPoint(0, 60) << kShadow;
    QTest::newRow("bevel lit bottom") << Control::LoweredBevel << QPoint(200, 128) << kWhite;
    QTest::newRow("bevel lit right") << Control::LoweredBevel << QPoint(467, 60) << kWhite;
    QTest::newRow("bevel inside top") << Control::LoweredBevel << QPoint(200, 1) << kFace;
    QTest::newRow("bevel inside left") << Control::LoweredBevel << QPoint(1, 60) << kFace;
    QTest::newRow("bevel inside bottom") << Control::LoweredBevel << QPoint(200, 127) << kFace;
    QTest::newRow("bevel inside") << Control::LoweredBevel << QPoint(200, 60) << kFace;
}

void SkinTest::controlPixels() {
    QFETCH(Control, control);
    QFETCH(QPoint, at);
    QFETCH(QColor, expected);
    // Each row gets a new widget, so nothing carries over from the row before.
    const std::unique_ptr<QWidget> widget = make(control);
    QCOMPARE(grab(*widget).pixelColor(at), expected);
}

// The fixed "+7" is disabled, yet must stay readable in its bold 16 px.
void SkinTest::prefixShowsItsText() {
    const std::unique_ptr<QWidget> prefix = make(Control::Prefix);
    const QImage image = grab(*prefix);
    const int text = countPixels(image, kGrayText);
    // The count goes into the failure message, since a bare false would not tell how much of the
    // text was painted.
    QVERIFY2(text > 40, qPrintable(QString::number(text)));

    // The same text, size and disabled state, but not bold. Bold strokes cover more pixels, so a
    // prefix that lost its weight would no longer come out ahead.
    QLineEdit regular(QStringLiteral("+7"));
    regular.setFont(tahomaFont(16));
    regular.setEnabled(false);
    regular.resize(prefix->size());
    QVERIFY(text > countPixels(grab(regular), kGrayText));
}

void SkinTest::tooltipUsesInfoColours() {
    QWidget owner;
    owner.resize(100, 30);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    QToolTip::showText(owner.mapToGlobal(QPoint(10, 10)), QStringLiteral("Перейти на сайт"),
                       &owner);
    // The tooltip may not be up as soon as showText returns, so it is polled for.
    QTRY_VERIFY(visibleTooltip() != nullptr);
    const QImage image = visibleTooltip()->grab().toImage();
    // Column 0 at half height is the border, and (1, 1) is the first pixel inside it.
    QCOMPARE(image.pixelColor(0, image.height() / 2), Skin::kNavy);
    QCOMPARE(image.pixelColor(1, 1), QColor(255, 255, 225));
    QToolTip::hideText();
}

QTEST_MAIN(SkinTest)
#include "SkinTest.moc"
