#pragma once

#include <optional>

#include <QLabel>

#include "Fonts.h"

// A label that places its lines where Windows would: the first baseline one font ascent below
// its top and each further line one full line pitch lower. The toolkit's own layout follows the
// built-in fonts' bitmap box, which puts the text two pixels high and lets the lines of a
// multi-line label touch. Breaks at line feeds and, with word wrap on, between words.
class TextLabel : public QLabel {
    Q_OBJECT

  public:
    explicit TextLabel(QWidget* parent = nullptr);

    LineMetrics lineMetrics() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // Read when first needed: most labels are built with one font and given another.
    mutable std::optional<LineMetrics> m_metrics;
};
