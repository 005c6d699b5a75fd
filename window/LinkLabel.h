#pragma once

#include <QColor>
#include <QLabel>

class LinkOpener;

// A label that opens its link when clicked with the left button: bold, underlined, with the
// hand pointer. Its text turns to the active colour at the first press and keeps it; a link
// that cannot be opened disables the label for good. With no caption it draws nothing and is
// only a click area over whatever lies below. Tab reaches it, never the mouse, so the skin's
// focus mark shows only to who came by keyboard; Enter or Space then opens the link. Assistive
// technology reads it as a link whose press action opens it as a click does.
class LinkLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QString Jump READ Jump WRITE setJump NOTIFY jumpChanged)
    Q_PROPERTY(QColor ActiveColor READ ActiveColor WRITE setActiveColor)
    Q_PROPERTY(QColor InActiveColor READ InActiveColor WRITE setInActiveColor)

  public:
    static constexpr QColor kDefaultInActiveColor{0, 0, 255};
    static constexpr QColor kDefaultActiveColor{128, 0, 128};

    // The opener is not owned and must outlive the label.
    explicit LinkLabel(LinkOpener& opener, QWidget* parent = nullptr);

    QString Jump() const { return m_jump; }
    void setJump(const QString& jump);

    QColor ActiveColor() const { return m_activeColor; }
    void setActiveColor(const QColor& color);
    QColor InActiveColor() const { return m_inActiveColor; }
    void setInActiveColor(const QColor& color);

    // The colour the text is drawn in while the label is enabled.
    QColor textColor() const { return m_pressed ? m_activeColor : m_inActiveColor; }
    // False once a link could not be opened.
    bool isLinkActive() const { return m_linkActive; }

    // Places the label with its top-left corner at left, top and makes it as wide as its
    // caption, so that only the text takes clicks. A caption wider than the room left on the
    // parent is shortened at its end.
    void fitToText(int left, int top, int height);

    // What a left-button click does: the active colour, then the link opened.
    void click();

    // Jump, unless it holds nothing but blanks and control characters; then the caption,
    // as a mail address when it has an at sign.
    static QString target(const QString& jump, const QString& caption);

  signals:
    void jumpChanged(const QString& jump);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void markPressed();
    void openTarget();

    LinkOpener& m_opener;
    QString m_jump;
    QColor m_activeColor = kDefaultActiveColor;
    QColor m_inActiveColor = kDefaultInActiveColor;
    bool m_pressed = false;
    bool m_clickArmed = false;
    bool m_linkActive = true;
};
