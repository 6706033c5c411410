/*
 * Holds the records and maps each field to a role by its position, so setItems(), data() and
 * roleNames() must agree on Qt::UserRole plus index. With fields "key", "label", "help", the role
 * Qt::UserRole + 2 reads "help".
 */
#include "screens/list_model.h"

namespace tarnwick {

RecordListModel::RecordListModel(const QStringList& fields, QObject* parent)
    : QAbstractListModel(parent), fields_(fields) {}

void RecordListModel::setItems(QList<QVariantMap> items) {
    if (items.size() != items_.size()) {
        beginResetModel();
        items_ = std::move(items);
        endResetModel();
        emit countChanged();
        return;
    }
    for (qsizetype row = 0; row < items.size(); ++row) {
        if (items[row] == items_[row]) continue;
        // The changed roles are collected before the new record overwrites the old one. If only
        // keys outside fields_ differ, the list stays empty, which Qt takes to mean that all roles
        // may have changed.
        QList<int> roles;
        for (qsizetype f = 0; f < fields_.size(); ++f)
            if (items[row].value(fields_[f]) != items_[row].value(fields_[f])) roles << Qt::UserRole + int(f);
        items_[row] = std::move(items[row]);
        emit dataChanged(index(int(row)), index(int(row)), roles);
    }
}

QVariantMap RecordListModel::get(int row) const {
    return row >= 0 && row < items_.size() ? items_[row] : QVariantMap();
}

int RecordListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
    const int field = role - Qt::UserRole;
    if (!index.isValid() || index.row() >= items_.size() || field < 0 || field >= fields_.size()) return {};
    return items_[index.row()].value(fields_[field]);
}

QHash<int, QByteArray> RecordListModel::roleNames() const {
    QHash<int, QByteArray> names;
    for (qsizetype f = 0; f < fields_.size(); ++f) names.insert(Qt::UserRole + int(f), fields_[f].toUtf8());
    return names;
}

}  // namespace tarnwick
