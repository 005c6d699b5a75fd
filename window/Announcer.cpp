/*
 * Holds one short text and shows it to assistive technology as an object with the notification
 * role. The Announcer sends hide, name and show events, and the interface made for it by the
 * factory answers from the text held at that moment. So the text must already have its new value
 * when the name and show events go out. The constructor installs the factory, before the first
 * event can be sent.
 */
#include "Announcer.h"

#include <QAccessibleObject>
#include <QWidget>

#include "AccessibleFactory.h"

namespace {

// The notification as assistive technology reads it: its text as its name, a child of the
// window that it speaks for, though not among the window's children, which are what the
// window shows.
class NotificationAccessible : public QAccessibleObject {
  public:
    explicit NotificationAccessible(Announcer* announcer) : QAccessibleObject(announcer) {}

    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(announcer()->window());
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? announcer()->text() : QString();
    }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override {
        QAccessible::State state;
        // Invisible exactly while there is no text, in step with the hide and show events.
        state.invisible = announcer()->text().isEmpty();
        return state;
    }

  private:
    // The factory makes this interface from an Announcer only, so the cast holds.
    Announcer* announcer() const { return static_cast<Announcer*>(object()); }
};

}  // namespace

Announcer::Announcer(QWidget* window) : QObject(window) {
    installAccessibleFactory<accessibleAs<Announcer, NotificationAccessible>>();
}

QWidget* Announcer::window() const {
    // The constructor accepts only a widget as parent; giving the announcer another kind of parent
    // would break this cast.
    return static_cast<QWidget*>(parent());
}

void Announcer::announce(const QString& text) {
    if (text.isEmpty()) {
        clear();
        return;
    }
    if (text == m_text) {
        return;
    }
    // Hidden first, so that the new text shows anew.
    if (!m_text.isEmpty()) {
        QAccessibleEvent hide(this, QAccessible::ObjectHide);
        QAccessible::updateAccessibility(&hide);
    }
    // Changed between the hide and the name event, as a reader may ask for the name while handling
    // either.
    m_text = text;
    QAccessibleEvent named(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    QAccessibleEvent show(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&show);
    emit announced(text);
}

void Announcer::clear() {
    if (m_text.isEmpty()) {
        return;
    }
    // The hide goes out while the old text can still be read, the name change once it is gone.
    QAccessibleEvent hide(this, QAccessible::ObjectHide);
    QAccessible::updateAccessibility(&hide);
    m_text.clear();
    QAccessibleEvent named(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
}
