#pragma once

#include <QAccessibleWidget>
#include <QWidgetList>

// A widget as assistive technology reads it when its children there are not its children as
// the toolkit holds them: a frame that shows its client area's controls as its own, a panel
// that leaves out what is never on screen. Subclasses say which controls.
class ChosenChildrenAccessible : public QAccessibleWidget {
  public:
    using QAccessibleWidget::QAccessibleWidget;

    int childCount() const override { return int(controls().size()); }

    QAccessibleInterface* child(int index) const override {
        const QWidgetList list = controls();
        return index >= 0 && index < list.size()
                   ? QAccessible::queryAccessibleInterface(list[index])
                   : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        return child ? int(controls().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
    }

  protected:
    virtual QWidgetList controls() const = 0;
};
