#pragma once

#include <QAccessible>
#include <QHash>
#include <QPointer>
#include <QQuickItem>
#include <QRect>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "screens/results_model.h"

namespace tarnwick {

// The data table's frame, which screen readers see as a real table: rows
// and columns, the column headers by name and every cell's text, in reading
// order also when the columns are drawn right to left. Qt Quick's TableView
// gives assistive technology nothing of the kind (Qt 6.4), and the cells it
// draws are only those in view; this reads the model, so every shown row is
// there. It is a focus scope, like the frame it replaces.
//
// QML marks it accessible (Accessible.role: Accessible.Table), so that Qt
// Quick lists it among its parent's children; its interface comes from the
// factory this class installs.
class AccessibleTable : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tarnwick::ResultRowsModel* model READ model WRITE setModel NOTIFY modelChanged)
    // The TableView that draws the cells: where a cell is on screen.
    Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY viewChanged)
    // The table's name, already translated.
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    // The cell the keyboard is on: a data row, and a column in reading order.
    Q_PROPERTY(int currentRow READ currentRow NOTIFY currentChanged)
    Q_PROPERTY(int currentColumn READ currentColumn NOTIFY currentChanged)

public:
    explicit AccessibleTable(QQuickItem* parent = nullptr);
    ~AccessibleTable() override;

    ResultRowsModel* model() const { return model_; }
    void setModel(ResultRowsModel* model);
    QQuickItem* view() const { return view_; }
    void setView(QQuickItem* view);
    QString title() const { return title_; }
    void setTitle(const QString& title);

    // The model's first row holds the headers; these count the rows under it.
    int rowCount() const;
    int columnCount() const;
    // Columns in reading order; row -1 is the header row, translated.
    QString cellText(int row, int column) const;
    // On screen, empty for a cell the view has not drawn.
    QRect cellRect(int row, int column) const;

    // The accessible interface of a cell, made once and kept until the rows
    // change; row -1 is the header row.
    QAccessibleInterface* cell(int row, int column);

    int currentRow() const { return currentRow_; }
    int currentColumn() const { return currentColumn_; }
    // Moves the keyboard to a cell (clamped to the table) and tells
    // assistive technology, which speaks it with its column header.
    Q_INVOKABLE void setCurrentCell(int row, int column);
    // The model's column of a column in reading order.
    Q_INVOKABLE int modelColumn(int column) const;

signals:
    void modelChanged();
    void viewChanged();
    void titleChanged();
    void currentChanged();

protected:
    // The keys of a grid: arrows, Home and End (of the row, or with Ctrl of
    // the table), Page Up and Page Down.
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void announceCurrent();
    // Drops the cells' interfaces, whose rows and columns may have gone, and
    // tells assistive technology.
    void rowsChanged();
    void forgetCells();

    QPointer<ResultRowsModel> model_;
    QPointer<QQuickItem> view_;
    QString title_;
    QHash<qint64, QAccessible::Id> cells_;
    int currentRow_ = 0;
    int currentColumn_ = 0;
};

}  // namespace tarnwick
