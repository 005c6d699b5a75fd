#pragma once

#include <QElapsedTimer>
#include <QIcon>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <optional>

class TitleButton;

// The window's own frame: a fixed-size frameless top-level that paints the skinned border and
// a title bar without caption, with minimise and close buttons, around the client area that
// holds the window's controls. It moves by its title bar, snaps to the edges of the work area
// and centres itself on the screen when first shown. The window title still names the
// program's task bar entry; the frame never paints it. Under Wayland the compositor moves the
// window and decides where it goes: it is neither centred nor snapped there. It keeps its size
// and takes the keyboard when first shown also where no window manager sees to either, and a
// request to maximise it or show it full screen leaves it where it is, at its size.
class SkinFrame : public QWidget {
    Q_OBJECT

  public:
    static constexpr QSize kOuterSize{644, 390};
    static constexpr int kBorder = 3;
    static constexpr int kTitleHeight = 29;
    static constexpr QSize kClientSize{kOuterSize.width() - 2 * kBorder,
                                       kOuterSize.height() - kTitleHeight - kBorder};
    static constexpr int kSnapDistance = 10;

    explicit SkinFrame(QWidget* parent = nullptr);

    // Exactly kClientSize, at (kBorder, kTitleHeight); the window's controls go here.
    QWidget* clientArea() const { return m_client; }
    QRect titleBarRect() const { return {0, 0, width(), kTitleHeight}; }

    void centreOnScreen();

    // The icon in the title bar. The window system takes the window icon for the task bar;
    // the title bar has an icon of its own, so the two can differ.
    QIcon titleIcon() const { return m_titleIcon; }
    void setTitleIcon(const QIcon& icon);

    // Where a window at the given place comes to rest: each of its edges that lies within
    // kSnapDistance pixels of the same edge of the work area, inside or outside, moves onto it.
    static QPoint snapPosition(const QRect& frame, const QRect& workArea);

    void setVisible(bool visible) override;

    // Whether the window system lets the program place its windows; Wayland does not.
    static bool placesOwnWindow();

    // The title bar's buttons, which the keyboard reaches after the client area's controls.
    QWidget* minimiseButton() const;
    QWidget* closeButton() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

  private:
    QRect workArea() const;

    QWidget* m_client;
    QIcon m_titleIcon;
    TitleButton* m_minimise;
    TitleButton* m_close;
    // Cursor position relative to the window while we move it ourselves.
    std::optional<QPoint> m_dragOffset;
    bool m_shownOnce = false;
    // Where the window last stood neither maximised nor full screen, and where it stood before
    // that: a window manager may move it into the corner just before it says why.
    QPoint m_restPos;
    QPoint m_earlierRestPos;
    QElapsedTimer m_restSince;
};
