/*
 * Paints a plain-text label on a line grid of its own and describes it to assistive technology.
 * The constructor installs the accessible factory; each paint lays the text out afresh, using line
 * metrics that are read on first use and kept until the font changes. The accessible object asks
 * the live label for its text and buddy, so it keeps no copy that could go stale.
 */
#include "TextLabel.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QPainter>
#include <QTextLayout>

#include "AccessibleFactory.h"

namespace {

// A read-only text that labels its buddy, named by its text alone: the toolkit's own label
// names an empty label after the caption that labels it, so a value not yet shown read as its
// caption a second time.
class TextLabelAccessible : public QAccessibleWidget {
  public:
    explicit TextLabelAccessible(TextLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText) {}

    // A name set explicitly on the label wins; otherwise the text is returned even when empty, so
    // the base class gets no chance to substitute another name.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && label()->accessibleName().isEmpty()) {
            return label()->text();
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        return state;
    }

    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override {
        auto relations = QAccessibleWidget::relations(match);
        if (match & QAccessible::Labelled) {
            if (QAccessibleInterface* buddy =
                    QAccessible::queryAccessibleInterface(label()->buddy())) {
                relations.emplace_back(buddy, QAccessible::Labelled);
            }
        }
        return relations;
    }

  private:
    TextLabel* label() const { return static_cast<TextLabel*>(widget()); }
};

}  // namespace

TextLabel::TextLabel(QWidget* parent) : QLabel(parent) {
    installAccessibleFactory<accessibleAs<TextLabel, TextLabelAccessible>>();
    setTextFormat(Qt::PlainText);
}

LineMetrics TextLabel::lineMetrics() const {
    if (!m_metrics) {
        m_metrics = windowsLineMetrics(font());
    }
    return *m_metrics;
}

void TextLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_metrics.reset();
    }
}

void TextLabel::paintEvent(QPaintEvent*) {
    if (text().isEmpty()) {
        return;
    }
    const QRect area = contentsRect();
    const LineMetrics metrics = lineMetrics();
    QString lines = text();
    // QTextLayout does not break at a line feed, only at the Unicode line separator.
    lines.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(lines, font());
    QTextOption option(alignment() & Qt::AlignHorizontal_Mask);
    option.setWrapMode(wordWrap() ? QTextOption::WordWrap : QTextOption::ManualWrap);
    layout.setTextOption(option);

    layout.beginLayout();
    int count = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(area.width());
        // The position is the line's top, so subtracting the layout's own ascent puts the baseline
        // on the grid: with pitch 13, ascent 11 and a layout ascent of 9, the second line starts
        // at 15 and its baseline falls at 24.
        line.setPosition(QPointF(0, count * metrics.pitch() + metrics.ascent - line.ascent()));
        ++count;
    }
    layout.endLayout();

    // The gap after the last line is not part of the block being aligned.
    const int height = count * metrics.pitch() - metrics.lineGap;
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
