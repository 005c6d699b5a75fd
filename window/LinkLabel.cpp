#include "LinkLabel.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>

#include "LinkOpener.h"

LinkLabel::LinkLabel(LinkOpener& opener, QWidget* parent) : QLabel(parent), m_opener(opener) {
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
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
    emit JumpChanged(jump);
}

void LinkLabel::setActiveColor(const QColor& color) {
    m_activeColor = color;
    update();
}

void LinkLabel::setInActiveColor(const QColor& color) {
    m_inActiveColor = color;
    update();
}

QString LinkLabel::Target(const QString& jump, const QString& caption) {
    const bool blank =
        std::all_of(jump.begin(), jump.end(), [](QChar c) { return c.unicode() <= u' '; });
    if (!blank) {
        return jump;
    }
    return caption.contains(u'@') ? QStringLiteral("mailto:") + caption : caption;
}

void LinkLabel::paintEvent(QPaintEvent*) {
    if (text().isEmpty()) {
        return;
    }
    QPainter painter(this);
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
    if (!m_pressed) {
        m_pressed = true;
        update();
    }
    event->accept();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    const bool click = m_clickArmed && rect().contains(event->position().toPoint());
    m_clickArmed = false;
    event->accept();
    if (click) {
        OpenTarget();
    }
}

void LinkLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    switch (event->type()) {
        case QEvent::FontChange:
            // A font set from outside (the window sets family and size) stays a link font.
            if (!font().bold() || !font().underline()) {
                QFont linkFont = font();
                linkFont.setBold(true);
                linkFont.setUnderline(true);
                setFont(linkFont);
            }
            break;
        case QEvent::EnabledChange:
            // A link that failed once stays off, whoever enables the label later.
            if (!m_linkActive && isEnabled()) {
                setEnabled(false);
            }
            break;
        default:
            break;
    }
}

void LinkLabel::OpenTarget() {
    if (!m_linkActive) {
        return;
    }
    if (!m_opener.Open(Target(m_jump, text()))) {
        m_linkActive = false;
        setEnabled(false);
    }
}
