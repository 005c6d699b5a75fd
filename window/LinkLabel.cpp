/*
 * Turns a label into a link with three ways in: mouse, keyboard and screen reader, all ending in
 * openTarget(). The mouse path is split in two, the press arming the click and colouring the text,
 * the release opening the link; the keys and the accessible press action go through click(), which
 * does both at once. When the opener returns false, m_linkActive drops for good and the label is
 * disabled, and changeEvent() undoes later attempts to enable it.
 */
#include "LinkLabel.h"

#include <algorithm>

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "AccessibleFactory.h"
#include "LinkOpener.h"
#include "Skin.h"

namespace {

// A link, with the press action a screen reader offers for it.
class LinkLabelAccessible : public QAccessibleWidget {
  public:
    explicit LinkLabelAccessible(LinkLabel* label) : QAccessibleWidget(label, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override {
        QString text = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && text.isEmpty()) {
            text = label()->text();
        }
        return text;
    }

    QStringList actionNames() const override {
        return label()->isEnabled() ? QStringList{pressAction()} : QStringList{};
    }

    void doAction(const QString& action) override {
        if (action == pressAction() && label()->isEnabled()) {
            label()->click();
        }
    }

  private:
    LinkLabel* label() const { return static_cast<LinkLabel*>(widget()); }
};

}  // namespace

LinkLabel::LinkLabel(LinkOpener& opener, QWidget* parent) : QLabel(parent), m_opener(opener) {
    installAccessibleFactory<accessibleAs<LinkLabel, LinkLabelAccessible>>();
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAutoFillBackground(false);
    QFont linkFont = font();
    linkFont.setBold(true);
    linkFont.setUnderline(true);
    setFont(linkFont);
}

void LinkLabel::setJump(const QString& jump) {
    if (m_jump == jump) {
        return;
    }
    m_jump = jump;
    emit jumpChanged(jump);
}

void LinkLabel::setActiveColor(const QColor& color) {
    m_activeColor = color;
    update();
}

void LinkLabel::setInActiveColor(const QColor& color) {
    m_inActiveColor = color;
    update();
}

void LinkLabel::fitToText(int left, int top, int height) {
    const QWidget* parent = parentWidget();
    // right() is the last column inside, hence the + 1: contents 200 wide from 0, with left at
    // 150, leave 199 + 1 - 150 = 50 pixels.
    const int room = parent ? parent->contentsRect().right() + 1 - left : QWIDGETSIZE_MAX;
    const QFontMetrics metrics = fontMetrics();
    setText(metrics.elidedText(text(), Qt::ElideRight, room));
    // text() is read again after the shortening, so the width is that of the caption as drawn.
    setGeometry(left, top, metrics.horizontalAdvance(text()), height);
}

QString LinkLabel::target(const QString& jump, const QString& caption) {
    // An empty jump counts as blank too, since all_of holds for an empty range. A no-break space
    // (U+00A0) lies above the limit and does not.
    const bool blank =
        std::all_of(jump.begin(), jump.end(), [](QChar c) { return c.unicode() <= u' '; });
    if (!blank) {
        return jump;
    }
    return caption.contains(u'@') ? QStringLiteral("mailto:") + caption : caption;
}

void LinkLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Drawn before the check for an empty caption, so a link that is only a click area still shows
    // its focus.
    if (hasFocus()) {
        Skin::drawFocusMark(painter, rect());
    }
    if (text().isEmpty()) {
        return;
    }
    painter.setFont(font());
    painter.setPen(isEnabled() ? textColor()
                               : palette().color(QPalette::Disabled, QPalette::WindowText));
    const int flags = int(alignment()) | (wordWrap() ? int(Qt::TextWordWrap) : 0);
    painter.drawText(contentsRect(), flags, text());
}

void LinkLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QLabel::mousePressEvent(event);
        return;
    }
    m_clickArmed = true;
    markPressed();
    event->accept();
}

void LinkLabel::markPressed() {
    if (!m_pressed) {
        m_pressed = true;
        update();
    }
}

void LinkLabel::click() {
    // The toolkit keeps user input from a disabled widget, but not direct calls such as this one.
    if (!isEnabled()) {
        return;
    }
    markPressed();
    openTarget();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    // Letting go outside the label, or without a press that began on it, opens nothing; the active
    // colour stays all the same.
    const bool click = m_clickArmed && rect().contains(event->position().toPoint());
    m_clickArmed = false;
    event->accept();
    if (click) {
        openTarget();
    }
}

void LinkLabel::keyPressEvent(QKeyEvent* event) {
    // Enter on the number pad carries KeypadModifier, so that one is ignored; with Ctrl, Alt or
    // Shift held the key is not the link's.
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QLabel::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            // A key held down opens the link once; its repeats are still accepted, so they do not
            // travel on to the parent.
            if (!event->isAutoRepeat()) {
                click();
            }
            event->accept();
            break;
        default:
            QLabel::keyPressEvent(event);
    }
}

void LinkLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    switch (event->type()) {
        case QEvent::FontChange:
            // A font set from outside (the window sets family and size) stays a link font.
            if (!font().bold() || !font().underline()) {
                // setFont() brings a FontChange of its own, which ends at the check above because
                // both attributes are set by then.
                QFont linkFont = font();
                linkFont.setBold(true);
                linkFont.setUnderline(true);
                setFont(linkFont);
            }
            break;
        case QEvent::EnabledChange:
            // A link that failed once stays off, whoever enables the label later.
            if (!m_linkActive && isEnabled()) {
                // This sends another EnabledChange, but isEnabled() is false by then, so it goes
                // no deeper.
                setEnabled(false);
            }
            break;
        default:
            break;
    }
}

void LinkLabel::openTarget() {
    if (!m_linkActive) {
        return;
    }
    if (!m_opener.open(target(m_jump, text()))) {
        m_linkActive = false;
        setEnabled(false);
    }
}
