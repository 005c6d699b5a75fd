#include "TextLabel.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>

TextLabel::TextLabel(QWidget* parent) : QLabel(parent), m_metrics(WindowsLineMetrics(font())) {
    setTextFormat(Qt::PlainText);
}

void TextLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_metrics = WindowsLineMetrics(font());
    }
}

void TextLabel::paintEvent(QPaintEvent*) {
    if (text().isEmpty()) {
        return;
    }
    const QRect area = contentsRect();
    QString lines = text();
    lines.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(lines, font());
    QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
    option.setWrapMode(wordWrap() ? QTextOption::WordWrap : QTextOption::ManualWrap);
    layout.setTextOption(option);

    layout.beginLayout();
    int count = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(area.width());
        line.setPosition(QPointF(0, count * m_metrics.pitch() + m_metrics.ascent - line.ascent()));
        ++count;
    }
    layout.endLayout();

    const int height = count * m_metrics.pitch() - m_metrics.lineGap;
    int top = area.top();
    if (alignment() & Qt::AlignBottom) {
        top = area.bottom() + 1 - height;
    } else if (alignment() & Qt::AlignVCenter) {
        top = area.top() + (area.height() - height) / 2;
    }
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    layout.draw(&painter, QPointF(area.left(), top));
}
