#pragma once

// Finding items of a QML scene by object name, for the screen tests.

#include <QList>
#include <QQuickItem>
#include <QString>

namespace tarnwick {

// The first item under `root` (itself included) with this object name.
inline QQuickItem* findItem(QQuickItem* root, const QString& name) {
    if (!root) return nullptr;
    if (root->objectName() == name) return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = findItem(child, name)) return found;
    return nullptr;
}

// All items under `root` with this object name, in tree order.
inline QList<QQuickItem*> findItems(QQuickItem* root, const QString& name) {
    QList<QQuickItem*> found;
    if (!root) return found;
    if (root->objectName() == name) found << root;
    for (QQuickItem* child : root->childItems()) found << findItems(child, name);
    return found;
}

}  // namespace tarnwick
