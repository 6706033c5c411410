#include "screens/accessible_focus.h"

#include <QtQuick/private/qaccessiblequickitem_p.h>

namespace tarnwick {

namespace {

// Qt Quick's own presentation of the item in every way but its role, which
// is read when asked: the interface may be made before the item's
// properties are set.
class ItemWithRole final : public QAccessibleQuickItem {
public:
    using QAccessibleQuickItem::QAccessibleQuickItem;
    QAccessible::Role role() const override {
        const int own = item() ? item()->property("screenReaderRole").toInt() : 0;
        return own > 0 ? static_cast<QAccessible::Role>(own) : QAccessibleQuickItem::role();
    }
};

QAccessibleInterface* roleFactory(const QString&, QObject* object) {
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item || !item->property("screenReaderRole").isValid()) return nullptr;
    return new ItemWithRole(item);
}

}  // namespace

void installAccessibleRoles() {
    // Qt Quick installs its factory when its library loads; one installed
    // later is asked first.
    static const bool installed = [] {
        QAccessible::installFactory(&roleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void AccessibleFocus::moveTo(QQuickItem* item) const {
    if (!item || !QAccessible::isActive()) return;
    QAccessibleEvent event(item, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

}  // namespace tarnwick
