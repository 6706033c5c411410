#pragma once

#include <QAccessible>
#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace tarnwick {

// What screen readers are told beyond what Qt Quick tells them.
//
// Where the user is, when that is not where Qt Quick's keyboard focus is: a
// drop-down keeps the focus while its arrow keys move through the open list.
//
// And the role of a control, which Qt Quick's controls (Qt 6.4) decide
// themselves whatever `Accessible.role` says: a checkable button is always
// a check box. An item with a property `screenReaderRole` is presented with
// that role instead, once installAccessibleRoles() has run:
//     readonly property int screenReaderRole: Accessible.PageTab
class AccessibleFocus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // `item` is now what the user is on (nothing happens for null, or while
    // no assistive technology listens).
    Q_INVOKABLE void moveTo(QQuickItem* item) const;
};

// Before any QML is loaded; once per process is enough.
void installAccessibleRoles();

}  // namespace tarnwick
