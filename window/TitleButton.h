#pragma once

#include <QAbstractButton>
#include <QSize>

// A minimise or close button of the skinned title bar: a small rounded face with a navy glyph
// that lights up blue (red for close) under the mouse. Tab reaches it, a click does not take the
// keyboard; with the keyboard it wears the skin's focus mark, and Enter or Space presses it.
class TitleButton : public QAbstractButton {
    Q_OBJECT

  public:
    enum class Kind { Minimise, Close };

    static constexpr QSize kSize{25, 19};

    explicit TitleButton(Kind kind, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    QSize sizeHint() const override { return kSize; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    Kind m_kind;
};
