#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace tarnwick {

// A list of records for a QML Repeater, one role per field name. Replacing
// the items with as many new ones updates the rows in place, so delegates
// (and the keyboard focus inside them) survive a redraw; only a change in
// length rebuilds them.
class RecordListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit RecordListModel(const QStringList& fields, QObject* parent = nullptr);

    int count() const { return static_cast<int>(items_.size()); }
    void setItems(QList<QVariantMap> items);
    const QList<QVariantMap>& items() const { return items_; }
    Q_INVOKABLE QVariantMap get(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QStringList fields_;
    QList<QVariantMap> items_;
};

}  // namespace tarnwick
