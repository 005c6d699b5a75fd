#include "SkinFrame.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cstdlib>

#include "AccessibleFactory.h"
#include "ChosenChildrenAccessible.h"
#include "Skin.h"
#include "TitleButton.h"

namespace {

constexpr int kButtonTop = 5;
constexpr int kButtonRight = 4;
constexpr int kButtonGap = 2;
constexpr int kIconSize = 16;
constexpr int kIconLeft = 6;

constexpr QColor kInactiveOutline{128, 128, 128};
constexpr QColor kSeparator{127, 157, 185};

struct FrameShades {
    QColor titleTop;
    QColor titleMiddle;
    QColor titleBottom;
    QColor borderOuter;
    QColor borderInner;
};

constexpr FrameShades kActive{
    {255, 255, 255}, {230, 237, 250}, {185, 203, 238}, {185, 203, 238}, {223, 231, 248}};
constexpr FrameShades kInactive{
    {255, 255, 255}, {240, 240, 240}, {212, 212, 212}, {212, 212, 212}, {236, 236, 236}};

// One axis of the snap: the new start of a span [start, start + length) within a range.
int snapAxis(int start, int length, int areaStart, int areaLength) {
    if (std::abs(start - areaStart) <= SkinFrame::kSnapDistance) {
        return areaStart;
    }
    const int areaEnd = areaStart + areaLength;
    if (std::abs(start + length - areaEnd) <= SkinFrame::kSnapDistance) {
        return areaEnd - length;
    }
    return start;
}

// The window as assistive technology reads it: a frame, named by the window title, that holds
// what the client area holds and the title bar's buttons. The client area is no object of its
// own; it only places the controls inside the border.
class SkinFrameAccessible : public ChosenChildrenAccessible {
  public:
    explicit SkinFrameAccessible(SkinFrame* frame)
        : ChosenChildrenAccessible(frame, QAccessible::Window) {}

  private:
    QWidgetList controls() const override {
        const QWidget* client = static_cast<SkinFrame*>(widget())->clientArea();
        QWidgetList list = client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly) +
                           widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        list.removeIf(
            [client](const QWidget* control) { return control == client || control->isWindow(); });
        return list;
    }
};

}  // namespace

SkinFrame::SkinFrame(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_client(new QWidget(this)),
      m_minimise(new TitleButton(TitleButton::Kind::Minimise, this)),
      m_close(new TitleButton(TitleButton::Kind::Close, this)) {
    installAccessibleFactory<accessibleAs<SkinFrame, SkinFrameAccessible>>();
    setFixedSize(kOuterSize);
    m_client->setGeometry(QRect(QPoint(kBorder, kTitleHeight), kClientSize));
    m_client->setFixedSize(kClientSize);

    const QSize button = TitleButton::kSize;
    const int closeLeft = kOuterSize.width() - kBorder - kButtonRight - button.width();
    m_close->move(closeLeft, kButtonTop);
    m_minimise->move(closeLeft - kButtonGap - button.width(), kButtonTop);
    m_close->setObjectName(QStringLiteral("closeButton"));
    m_minimise->setObjectName(QStringLiteral("minimiseButton"));
    connect(m_close, &QAbstractButton::clicked, this, &QWidget::close);
    connect(m_minimise, &QAbstractButton::clicked, this, &QWidget::showMinimized);
}

void SkinFrame::centreOnScreen() {
    const QScreen* target = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!target) {
        return;
    }
    const QRect area = target->geometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

QPoint SkinFrame::snapPosition(const QRect& frame, const QRect& workArea) {
    return {snapAxis(frame.x(), frame.width(), workArea.x(), workArea.width()),
            snapAxis(frame.y(), frame.height(), workArea.y(), workArea.height())};
}

void SkinFrame::setVisible(bool visible) {
    const bool first = visible && !m_shownOnce;
    if (first) {
        m_shownOnce = true;
        if (!testAttribute(Qt::WA_Moved)) {
            centreOnScreen();
        }
    }
    QWidget::setVisible(visible);
    // Without a window manager nobody hands a new X11 window the keyboard, and until the pointer
    // happened to enter it, keys would go elsewhere and no caret would show. A Wayland
    // compositor always gives it.
    if (first && placesOwnWindow()) {
        activateWindow();
    }
}

void SkinFrame::resizeEvent(QResizeEvent* event) {
    // Without a window manager any client can resize the window, past its size hints; it takes
    // its own size back, once the toolkit has finished with this one.
    if (event->size() != kOuterSize) {
        QMetaObject::invokeMethod(
            this, [this] { resize(kOuterSize); }, Qt::QueuedConnection);
    }
    QWidget::resizeEvent(event);
}

void SkinFrame::paintEvent(QPaintEvent*) {
    const FrameShades& shades = isActiveWindow() ? kActive : kInactive;
    const int w = width();
    const int h = height();
    QPainter painter(this);

    QLinearGradient title(0, 1, 0, kTitleHeight - 2);
    title.setColorAt(0, shades.titleTop);
    title.setColorAt(0.45, shades.titleMiddle);
    title.setColorAt(1, shades.titleBottom);
    painter.fillRect(QRect(1, 1, w - 2, kTitleHeight - 2), title);
    painter.fillRect(QRect(1, kTitleHeight - 1, w - 2, 1), kSeparator);

    const int sideHeight = h - kTitleHeight - 1;
    painter.fillRect(QRect(1, kTitleHeight, 1, sideHeight), shades.borderOuter);
    painter.fillRect(QRect(2, kTitleHeight, 1, sideHeight - 1), shades.borderInner);
    painter.fillRect(QRect(w - 2, kTitleHeight, 1, sideHeight), shades.borderOuter);
    painter.fillRect(QRect(w - 3, kTitleHeight, 1, sideHeight - 1), shades.borderInner);
    painter.fillRect(QRect(1, h - 2, w - 2, 1), shades.borderOuter);
    painter.fillRect(QRect(2, h - 3, w - 4, 1), shades.borderInner);
    painter.fillRect(m_client->geometry(), palette().window());

    painter.setPen(isActiveWindow() ? Skin::kNavy : kInactiveOutline);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    const int iconTop = (kTitleHeight - kIconSize) / 2;
    m_titleIcon.paint(&painter, QRect(kIconLeft, iconTop, kIconSize, kIconSize));
}

void SkinFrame::setTitleIcon(const QIcon& icon) {
    m_titleIcon = icon;
    update(titleBarRect());
}

void SkinFrame::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton ||
        !titleBarRect().contains(event->position().toPoint())) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Where the program places its own window (X11), it moves it itself and snaps at every
    // step: a window manager's move tells the program nothing until it ends, so a snap could
    // only follow as a jump. Under Wayland only the compositor moves windows, and places them
    // as it likes.
    if (!placesOwnWindow()) {
        if (QWindow* handle = windowHandle(); handle && handle->startSystemMove()) {
            return;
        }
    }
    m_dragOffset = event->globalPosition().toPoint() - pos();
}

void SkinFrame::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragOffset) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // Snap from where the cursor would put the window, so an edge holds it until the cursor
    // has pulled it more than the snap distance away.
    const QRect wanted(event->globalPosition().toPoint() - *m_dragOffset, size());
    const QRect area = workArea();
    move(area.isEmpty() ? wanted.topLeft() : snapPosition(wanted, area));
}

void SkinFrame::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_dragOffset.reset();
    }
    QWidget::mouseReleaseEvent(event);
}

namespace {
constexpr Qt::WindowStates kLargeStates = Qt::WindowMaximized | Qt::WindowFullScreen;
// A move this close before a request to fill the screen is taken as part of it.
constexpr int kMoveOfRequestMs = 500;
}  // namespace

void SkinFrame::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        update();
    } else if (event->type() == QEvent::WindowStateChange && (windowState() & kLargeStates)) {
        const bool movedForIt = m_restSince.isValid() && m_restSince.elapsed() < kMoveOfRequestMs;
        const QPoint back = movedForIt ? m_earlierRestPos : m_restPos;
        // Once the toolkit and the window manager have finished with the request.
        QMetaObject::invokeMethod(
            this,
            [this, back] {
                setWindowState(windowState() & ~kLargeStates);
                resize(kOuterSize);
                if (placesOwnWindow()) {
                    move(back);
                    // A window manager may tell of its move into the corner only after the
                    // new state: once more when that has come.
                    QTimer::singleShot(kMoveOfRequestMs, this, [this, back] {
                        if (!(windowState() & kLargeStates)) {
                            move(back);
                        }
                    });
                }
            },
            Qt::QueuedConnection);
    }
    QWidget::changeEvent(event);
}

void SkinFrame::moveEvent(QMoveEvent* event) {
    if (!(windowState() & kLargeStates) && pos() != m_restPos) {
        m_earlierRestPos = m_restSince.isValid() ? m_restPos : pos();
        m_restPos = pos();
        m_restSince.start();
    }
    QWidget::moveEvent(event);
}

QWidget* SkinFrame::minimiseButton() const {
    return m_minimise;
}

QWidget* SkinFrame::closeButton() const {
    return m_close;
}

bool SkinFrame::placesOwnWindow() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QRect SkinFrame::workArea() const {
    const QScreen* target = QGuiApplication::screenAt(geometry().center());
    if (!target) {
        target = screen();
    }
    return target ? target->availableGeometry() : QRect();
}
