#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

#include "core/tool.h"
#include "screens/list_model.h"

namespace tarnwick {

class ControllerAdapter;
class ToolController;

// The rows the data table shows: the header row first, then at most the
// first 200 matching rows of the shown table. Right to left reverses the
// columns, because a TableView does not mirror by itself.
// Roles: display (the text), header (true on the first row), tint (the row's
// severity colour at 8 %, transparent when the table has no severities).
class ResultRowsModel : public QAbstractTableModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { HeaderRole = Qt::UserRole + 1, TintRole };

    explicit ResultRowsModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    struct Content {
        std::shared_ptr<const RunOutcome> outcome;  // keeps the table alive
        const ResultTable* table = nullptr;
        std::vector<std::size_t> rows;  // positions in the table, at most 200
        bool rightToLeft = false;
        std::vector<QColor> tints;  // per shown row; empty without severities
        bool operator==(const Content&) const = default;
    };
    void setContent(Content content);
    // Whether the columns are held end to start.
    bool rightToLeft() const { return content_.rightToLeft; }
    // Position in the table of a shown row (0 is the first data row).
    std::size_t tablePosition(int shownRow) const { return content_.rows.at(shownRow); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    // Another table (or another outcome) is shown: the view starts over at
    // its first column. A new search in the same table keeps its place.
    void tableReplaced();

private:
    Content content_;
};

// What the results view draws, worked out from the controller's outcome and
// its view state. The search runs here, once per change of the search text,
// table or outcome; nothing is filtered or counted in QML.
//
// metrics:  label, value, accent (the tone's colour)
// chips:    severity, label ("High 2"), selected, accent
// findings: severity, title, detail, accent (the first 300 of the filter's)
// segments: label ("Removed (4)"), selected
class ResultsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasOutcome READ hasOutcome NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(tarnwick::RecordListModel* metrics READ metrics CONSTANT)
    Q_PROPERTY(bool hasFindings READ hasFindings NOTIFY changed)
    Q_PROPERTY(tarnwick::RecordListModel* chips READ chips CONSTANT)
    Q_PROPERTY(tarnwick::RecordListModel* findings READ findings CONSTANT)
    Q_PROPERTY(QString findingsNote READ findingsNote NOTIFY changed)
    Q_PROPERTY(int tableCount READ tableCount NOTIFY changed)
    // The shown table's rows came from the loaded list: they can be saved
    // with every column of it.
    Q_PROPERTY(bool canExportAllColumns READ canExportAllColumns NOTIFY changed)
    Q_PROPERTY(int shownTable READ shownTable NOTIFY changed)
    Q_PROPERTY(QString tableTitle READ tableTitle NOTIFY changed)
    Q_PROPERTY(tarnwick::RecordListModel* segments READ segments CONSTANT)
    Q_PROPERTY(tarnwick::ResultRowsModel* rows READ rows CONSTANT)
    Q_PROPERTY(int matchCount READ matchCount NOTIFY changed)
    Q_PROPERTY(QString rowNote READ rowNote NOTIFY changed)
    Q_PROPERTY(QString searchText READ searchText NOTIFY changed)
    // Set by the view: success messages of exports appear only while it is shown.
    Q_PROPERTY(bool shown MEMBER shown_ NOTIFY shownChanged)

public:
    explicit ResultsModel(QObject* parent = nullptr);

    bool hasOutcome() const { return outcome_ != nullptr; }
    QString summary() const;
    RecordListModel* metrics() const { return metrics_; }
    bool hasFindings() const { return outcome_ && !outcome_->findings.empty(); }
    RecordListModel* chips() const { return chips_; }
    RecordListModel* findings() const { return findings_; }
    QString findingsNote() const { return findingsNote_; }
    int tableCount() const { return outcome_ ? static_cast<int>(outcome_->tables.size()) : 0; }
    bool canExportAllColumns() const { return outcome_ && shownTable_ && outcome_->tables[*shownTable_].source; }
    int shownTable() const { return shownTable_ ? static_cast<int>(*shownTable_) : -1; }
    QString tableTitle() const;
    RecordListModel* segments() const { return segments_; }
    ResultRowsModel* rows() const { return rows_; }
    int matchCount() const { return matchCount_; }
    QString rowNote() const { return rowNote_; }
    QString searchText() const;

    // Metric tiles per line for a pane of this width.
    Q_INVOKABLE int tilesPerLine(qreal paneWidth, int metricCount) const;
    Q_INVOKABLE void selectTable(int index);
    Q_INVOKABLE void setSearch(const QString& text);
    Q_INVOKABLE void toggleSeverityFilter(const QString& severity);
    // "Export CSV": the shown table, every row of it.
    Q_INVOKABLE void exportCsv();
    // The shown table's rows whole, every column of the list, with the
    // table's own verdict after them.
    Q_INVOKABLE void exportAllColumnsCsv();
    // "Printable report": the whole outcome.
    Q_INVOKABLE void exportReport();

signals:
    void changed();
    void shownChanged();
    // A transient message for the bottom of the window.
    void message(const QString& text);

private:
    void refresh();
    void save(const std::string& name, std::string text, std::string successMessage);
    ToolController* controller() const;

    QPointer<ControllerAdapter> adapter_;
    std::shared_ptr<const RunOutcome> outcome_;
    std::optional<std::size_t> shownTable_;
    RecordListModel* metrics_;
    RecordListModel* chips_;
    RecordListModel* findings_;
    RecordListModel* segments_;
    ResultRowsModel* rows_;
    QString findingsNote_;
    QString rowNote_;
    int matchCount_ = 0;
    bool shown_ = true;
};

// The colours that carry meaning in the results, from the current theme.
QColor severityColor(Severity severity);
QColor toneColor(Tone tone);

}  // namespace tarnwick
