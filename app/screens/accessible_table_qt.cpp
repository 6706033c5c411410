/*
 * Shows a results model to assistive technology as a table and moves a current cell through it by
 * keyboard. Qt asks tableFactory for an interface; the TableInterface it makes gets its cells from
 * AccessibleTable::cell, and each cell goes back to the table for its text and place. Rows are
 * counted from the first data row, with -1 for the headers, and columns in reading order; they
 * become model positions only when the model or the view is asked. A change in the model first
 * drops the cached cells, then corrects the current cell, then notifies assistive technology.
 */
#include "screens/accessible_table.h"

#include <QAccessibleObject>
#include <QKeyEvent>
#include <QQuickWindow>

#include <algorithm>

#include "l10n/translator.h"

namespace tarnwick {

namespace {

// The nearest ancestor that assistive technology knows, as Qt Quick's own
// items find theirs: items without an Accessible of their own are skipped.
QAccessibleInterface* accessibleParentOf(QQuickItem* item) {
    // The walk stops at the window's content item, and the window itself then serves as parent. An
    // item outside a window has no parent interface unless an ancestor supplies one.
    QQuickWindow* window = item->window();
    QQuickItem* top = window ? window->contentItem() : nullptr;
    for (QQuickItem* up = item->parentItem(); up && up != top; up = up->parentItem())
        if (QAccessibleInterface* found = QAccessible::queryAccessibleInterface(up)) return found;
    return window ? QAccessible::queryAccessibleInterface(window) : nullptr;
}

QRect globalRect(const QQuickItem* item) {
    // The empty rectangle matters to showing(): it intersects nothing, so an item that is not
    // drawn counts as invisible.
    if (!item || !item->window()) return {};
    // Mapping the whole rectangle, not just its corner, takes in any scaling between the item and
    // the scene.
    const QRectF scene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return {item->window()->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize()};
}

// As Qt Quick has it for its own items: what is scrolled out of the window
// is not showing.
bool showing(const QQuickItem* item, const QRect& rect) {
    const QWindow* window = item ? item->window() : nullptr;
    return window && window->isVisible() && item->isVisible() && rect.intersects(window->geometry());
}

// One cell, or one column header (row -1). It keeps no text: the table
// reads the model whenever it is asked.
class TableCell final : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    // The table is held through a QPointer, which turns null when the table is destroyed. That is
    // why the methods below test it before use.
    TableCell(AccessibleTable* table, int row, int column) : table_(table), row_(row), column_(column) {}

    bool belongsTo(const AccessibleTable* table) const { return table_ == table; }
    int row() const { return row_; }
    int column() const { return column_; }

    // Turns false when the table is gone or has shrunk past this position. Row -1 passes the row
    // test, so a header stays valid as long as its column exists.
    bool isValid() const override { return table_ && row_ < table_->rowCount() && column_ < table_->columnCount(); }
    // A cell has no QObject behind it, so Qt cannot find its interface through an object;
    // AccessibleTable::cell registers it by id instead.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return table_ ? table_->window() : nullptr; }
    QAccessibleInterface* parent() const override {
        return table_ ? QAccessible::queryAccessibleInterface(table_.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text type) const override {
        return type == QAccessible::Name && table_ ? table_->cellText(row_, column_) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return table_ ? table_->cellRect(row_, column_) : QRect(); }
    QAccessible::Role role() const override { return row_ < 0 ? QAccessible::ColumnHeader : QAccessible::Cell; }
    QAccessible::State state() const override {
        QAccessible::State state;
        // A cell the view has not drawn has an empty rectangle and is reported invisible, yet its
        // text can still be read from the model.
        state.invisible = !showing(table_, rect());
        state.readOnly = true;
        state.focusable = row_ >= 0;
        state.focused = table_ && table_->hasActiveFocus() && row_ == table_->currentRow() &&
                        column_ == table_->currentColumn();
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // Headers do not offer the cell interface, as their row of -1 is no valid row index in the
        // table.
        if (type == QAccessible::TableCellInterface && row_ >= 0) return static_cast<QAccessibleTableCellInterface*>(this);
        return nullptr;
    }

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override {
        if (!table_) return {};
        // Comes from the same cache as the data cells, so repeated requests give the same header
        // interface until the rows change.
        return {table_->cell(-1, column_)};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    QPointer<AccessibleTable> table_;
    int row_;
    int column_;
};

// The table itself. Its children are the header cells, then the data cells
// row by row; nothing can be selected.
class TableInterface final : public QAccessibleObject,
                             public QAccessibleTableInterface,
                             public QAccessibleActionInterface {
public:
    explicit TableInterface(AccessibleTable* table) : QAccessibleObject(table) {}

    // The cast holds because tableFactory creates this interface for an AccessibleTable only.
    AccessibleTable* table() const { return static_cast<AccessibleTable*>(object()); }

    QWindow* window() const override { return table()->window(); }
    QAccessibleInterface* parent() const override { return accessibleParentOf(table()); }
    // The extra row is the header row. Without a model or its first row columnCount() is 0, and so
    // is the product.
    int childCount() const override { return (rowCount() + 1) * columnCount(); }
    QAccessibleInterface* child(int index) const override {
        const int columns = columnCount();
        // Must come before the division below: with no columns childCount() is 0, every index is
        // turned away and nothing is divided by zero.
        if (index < 0 || index >= childCount()) return nullptr;
        // With 3 columns, index 7 gives row 7 / 3 - 1 = 1 and column 7 % 3 = 1. indexOfChild
        // reverses it: (1 + 1) * 3 + 1 = 7. The two formulas have to change together.
        return table()->cell(index / columns - 1, index % columns);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // The argument may be any interface, or null; the cast yields null for both. A cell of
        // another table or one that is no longer valid has no index here either.
        const auto* cell = dynamic_cast<const TableCell*>(child);
        if (!cell || !cell->belongsTo(table()) || !cell->isValid()) return -1;
        return (cell->row() + 1) * columnCount() + cell->column();
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // Tries the headers first, then the data cells row by row. Undrawn cells have empty
        // rectangles and cannot match, but the cost still grows with the whole table, not with the
        // part in view.
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface* cell = child(i); cell->rect().contains(x, y)) return cell;
        return nullptr;
    }
    QString text(QAccessible::Text type) const override {
        return type == QAccessible::Name ? table()->title() : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return globalRect(table()); }
    QAccessible::Role role() const override { return QAccessible::Table; }
    QAccessible::State state() const override {
        const AccessibleTable* t = table();
        QAccessible::State state;
        state.invisible = !showing(t, rect());
        state.focusable = t->activeFocusOnTab();
        state.focused = t->hasActiveFocus();
        state.readOnly = true;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
        if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override {
        // Only data cells are reached this way. The header row, which child() includes, is refused
        // here.
        if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) return nullptr;
        return table()->cell(row, column);
    }
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    QString columnDescription(int column) const override { return table()->cellText(-1, column); }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    int columnCount() const override { return table()->columnCount(); }
    int rowCount() const override { return table()->rowCount(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    // The cells are dropped by the table itself when its rows change.
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

    // Focus, so that the arrow keys move from cell to cell.
    QStringList actionNames() const override {
        return table()->activeFocusOnTab() ? QStringList{setFocusAction()} : QStringList{};
    }
    void doAction(const QString& name) override {
        // The condition from actionNames() is repeated because an action can be requested by name
        // without asking for the list first.
        if (name == setFocusAction() && table()->activeFocusOnTab()) table()->forceActiveFocus(Qt::OtherFocusReason);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// Null for any other object lets Qt go on to the factories installed earlier.
QAccessibleInterface* tableFactory(const QString&, QObject* object) {
    if (auto* table = qobject_cast<AccessibleTable*>(object)) return new TableInterface(table);
    return nullptr;
}

QString q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

AccessibleTable::AccessibleTable(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemIsFocusScope);
    // Installed with the first table, after Qt Quick's own factory, so that
    // it is asked first.
    static const bool installed = [] {
        // Runs once per process, however many tables are created, because it initialises a static.
        QAccessible::installFactory(&tableFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

// The cells are registered by id and owned by no object, so they would stay registered if the
// table did not remove them.
AccessibleTable::~AccessibleTable() { forgetCells(); }

void AccessibleTable::setModel(ResultRowsModel* model) {
    if (model_ == model) return;
    // Cuts only the connections from the old model to this table; otherwise its later changes
    // would keep resetting the cells of the new one.
    if (model_) disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    if (model_) {
        // Each of these signals takes the same full path, even a change to a single value, so no
        // cached cell has to be matched to its new position.
        const auto changed = [this] { rowsChanged(); };
        connect(model_, &QAbstractItemModel::modelReset, this, changed);
        connect(model_, &QAbstractItemModel::layoutChanged, this, changed);
        connect(model_, &QAbstractItemModel::rowsInserted, this, changed);
        connect(model_, &QAbstractItemModel::rowsRemoved, this, changed);
        connect(model_, &QAbstractItemModel::dataChanged, this, changed);
        connect(model_, &QAbstractItemModel::columnsInserted, this, changed);
        connect(model_, &QAbstractItemModel::columnsRemoved, this, changed);
    }
    // Before the signal, so that its receivers find the current cell already inside the new model.
    // It runs for a null model too, which empties the table.
    rowsChanged();
    emit modelChanged();
}

void AccessibleTable::setView(QQuickItem* view) {
    if (view_ == view) return;
    view_ = view;
    emit viewChanged();
}

void AccessibleTable::setTitle(const QString& title) {
    if (title_ == title) return;
    title_ = title;
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    emit titleChanged();
}

// The header row is taken off; the lower limit keeps a model without rows from counting -1.
int AccessibleTable::rowCount() const { return model_ ? std::max(0, model_->rowCount() - 1) : 0; }

// No header row means no columns, so TableInterface reports no children rather than a row of
// headers that does not exist.
int AccessibleTable::columnCount() const { return model_ && model_->rowCount() > 0 ? model_->columnCount() : 0; }

// With 4 columns drawn right to left, 0 becomes 3 and 3 becomes 0, so the same formula converts
// both ways. The range is not checked here; cellText and cellRect do that first.
int AccessibleTable::modelColumn(int column) const {
    return model_ && model_->rightToLeft() ? columnCount() - 1 - column : column;
}

QString AccessibleTable::cellText(int row, int column) const {
    if (row < -1 || row >= rowCount() || column < 0 || column >= columnCount()) return {};
    // Adding one skips the model's header row, and turns -1 into that row.
    const QString text = model_->data(model_->index(row + 1, modelColumn(column)), Qt::DisplayRole).toString();
    if (row >= 0) return text;
    // Headers are shown translated, so they are read so too.
    const std::string header = text.toStdString();
    return q(tarnwick::tr(header));
}

QRect AccessibleTable::cellRect(int row, int column) const {
    if (!view_ || row < -1 || row >= rowCount() || column < 0 || column >= columnCount()) return {};
    QQuickItem* drawn = nullptr;
    // Called by name, since the view is known only as a QQuickItem. The point holds the column as
    // x and the row as y. If the call fails or the cell is not drawn, `drawn` stays null and the
    // result is empty.
    QMetaObject::invokeMethod(view_, "itemAtCell", Q_RETURN_ARG(QQuickItem*, drawn),
                              Q_ARG(QPoint, QPoint(modelColumn(column), row + 1)));
    return globalRect(drawn);
}

QAccessibleInterface* AccessibleTable::cell(int row, int column) {
    // The row, shifted up by one so that headers start at 0, fills the upper 32 bits and the
    // column the lower. Header column 2 has key 2; data row 0, column 2 has 4294967298.
    const qint64 key = (static_cast<qint64>(row + 1) << 32) | static_cast<quint32>(column);
    // The cache holds ids, not pointers, so an interface that has left Qt's registry is noticed
    // and made anew, and its entry overwritten.
    if (const auto found = cells_.constFind(key); found != cells_.cend())
        if (QAccessibleInterface* known = QAccessible::accessibleInterface(*found)) return known;
    auto* made = new TableCell(this, row, column);
    cells_.insert(key, QAccessible::registerAccessibleInterface(made));
    return made;
}

void AccessibleTable::forgetCells() {
    // This deletes the interfaces themselves, so a pointer returned by cell() must not be kept
    // across a change of rows.
    for (const QAccessible::Id id : std::as_const(cells_)) QAccessible::deleteAccessibleInterface(id);
    cells_.clear();
}

void AccessibleTable::rowsChanged() {
    forgetCells();
    // The keyboard stays where it was, inside the new rows.
    const int row = std::clamp(currentRow_, 0, std::max(0, rowCount() - 1));
    // The inner max keeps the upper limit from falling below the lower, which std::clamp does not
    // allow. Position 9 in a table cut to 4 becomes 3, and in an empty one 0.
    const int column = std::clamp(currentColumn_, 0, std::max(0, columnCount() - 1));
    if (row != currentRow_ || column != currentColumn_) {
        currentRow_ = row;
        currentColumn_ = column;
        emit currentChanged();
    }
    // Sent last, because a client may ask for cells at once and must meet the new rows and
    // position. It is a full reset, as every cell interface was dropped.
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&event);
    }
}

void AccessibleTable::setCurrentCell(int row, int column) {
    // An empty table has no cell to move to, and the upper limits below would be -1.
    if (rowCount() == 0 || columnCount() == 0) return;
    row = std::clamp(row, 0, rowCount() - 1);
    column = std::clamp(column, 0, columnCount() - 1);
    if (row != currentRow_ || column != currentColumn_) {
        currentRow_ = row;
        currentColumn_ = column;
        emit currentChanged();
    }
    // Also when the position did not change, so pressing an arrow key at the edge speaks the same
    // cell again.
    announceCurrent();
}

void AccessibleTable::announceCurrent() {
    // A move made while the focus is elsewhere changes the current cell without drawing a screen
    // reader to it.
    if (!QAccessible::isActive() || !hasActiveFocus() || rowCount() == 0 || columnCount() == 0) return;
    QAccessibleEvent event(cell(currentRow_, currentColumn_), QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

void AccessibleTable::keyPressEvent(QKeyEvent* event) {
    // Arrows on the numeric keypad carry a modifier of their own, which must not count as a held
    // key.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = modifiers == Qt::ControlModifier;
    if ((modifiers != Qt::NoModifier && !ctrl) || rowCount() == 0) {
        // An ignored event goes on to the parent item, so keys the table does not use still work
        // around it.
        event->ignore();
        return;
    }
    // Left and Right as drawn: a right-to-left table reads from the right.
    const int forward = model_ && model_->rightToLeft() ? -1 : 1;
    const int page = 10;
    int row = currentRow_;
    int column = currentColumn_;
    switch (event->key()) {
    case Qt::Key_Up: row -= 1; break;
    case Qt::Key_Down: row += 1; break;
    // In a right-to-left table `forward` is -1, so Left adds one: it goes to the next column in
    // reading order, which is drawn to the left.
    case Qt::Key_Left: column -= forward; break;
    case Qt::Key_Right: column += forward; break;
    case Qt::Key_PageUp: row -= page; break;
    case Qt::Key_PageDown: row += page; break;
    case Qt::Key_Home:
        // Column 0 is the first in reading order, hence the rightmost one in a right-to-left
        // table.
        column = 0;
        if (ctrl) row = 0;
        break;
    case Qt::Key_End:
        column = columnCount() - 1;
        if (ctrl) row = rowCount() - 1;
        break;
    default: event->ignore(); return;
    }
    // Ctrl goes with Home and End only; the window's shortcuts keep the rest.
    if (ctrl && event->key() != Qt::Key_Home && event->key() != Qt::Key_End) {
        event->ignore();
        return;
    }
    event->accept();
    // The row or column may lie outside the table here; setCurrentCell clamps it. Page Up from row
    // 3 asks for row -7 and lands on row 0.
    setCurrentCell(row, column);
}

// The queued announcement checks the focus again when it runs, so nothing is spoken if the focus
// has already moved on.
void AccessibleTable::focusInEvent(QFocusEvent* event) {
    QQuickItem::focusInEvent(event);
    // After the table's own focus event, so that the cell is spoken last.
    QMetaObject::invokeMethod(this, &AccessibleTable::announceCurrent, Qt::QueuedConnection);
}

}  // namespace tarnwick
