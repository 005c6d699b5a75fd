#pragma once

#include <QAccessible>
#include <QLatin1String>
#include <QObject>

// Assistive technology reads each Object through an Interface made from it: asked for the
// Object's own class, not for the classes it derives from, which read it as they would.
template <typename Object, typename Interface>
QAccessibleInterface* accessibleAs(const QString& className, QObject* object) {
    auto* asked = qobject_cast<Object*>(object);
    return asked != nullptr && className == QLatin1String(Object::staticMetaObject.className())
               ? new Interface(asked)
               : nullptr;
}

// Installs `factory` the first time an object asks for it; once for the process.
template <QAccessible::InterfaceFactory factory>
void installAccessibleFactory() {
    static const bool installed = (QAccessible::installFactory(factory), true);
    Q_UNUSED(installed);
}
