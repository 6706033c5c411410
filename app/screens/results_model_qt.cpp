/*
 * Turns the outcome of a run into what a results page shows: lists of metrics, severity chips,
 * findings and table choices, plus a row model for the table on show. User actions are handed to
 * the ControllerAdapter, and its changed signal, like the theme's, leads to refresh(), which
 * rebuilds everything from the controller. The row model then compares the new content with what
 * it holds, to spare the view a full reset where the shape allows. Exports start from the outcome_
 * and shownTable_ that refresh() stored, but are handed the whole table, whatever the search or
 * the row limit.
 */
#include "screens/results_model.h"

#include "screens/controller_adapter.h"
#include "core/platform_services.h"
#include "screens/results_query.h"
#include "l10n/translator_adapter.h"
#include "l10n/translator.h"
#include "outputs/csv_export.h"
#include "outputs/report.h"
#include "outputs/save_output.h"
#include "screens/theme.h"

namespace tarnwick {

namespace {

// The size is passed along because a string_view need not end in a null byte.
QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Severity low keeps the light theme's primary in both themes.
constexpr QRgb kLowSeverity = 0xFF0681AE;
constexpr double kRowTint = 0.08;

// The matching rows of the last search. The view may be drawn twice (the
// pane and the narrow layout's results page), and a notification that does
// not touch the search (a chip, say) must not walk the table again.
struct MatchCache {
    // Weak, so the cache does not keep a finished run in memory. Once that run is gone, lock()
    // gives null, which differs from a new outcome even if it landed at the same address.
    std::weak_ptr<const RunOutcome> outcome;
    std::size_t table = 0;
    std::string search;
    std::vector<std::size_t> rows;
    bool valid = false;
};

// Needs a non-null outcome and a table index in range, since neither is checked here. The result
// refers to the one static cache entry: a later call with another outcome, table or search
// overwrites it, so callers must copy what they want to keep.
const std::vector<std::size_t>& matchesFor(const std::shared_ptr<const RunOutcome>& outcome, std::size_t table,
                                           const std::string& search) {
    static MatchCache cache;
    if (!cache.valid || cache.outcome.lock() != outcome || cache.table != table || cache.search != search) {
        cache.rows = matchingRows(outcome->tables[table], search);
        cache.outcome = outcome;
        cache.table = table;
        cache.search = search;
        cache.valid = true;
    }
    return cache.rows;
}

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

}  // namespace

// Works without a Theme too: until one exists, the colours come from the light palette or a fixed
// grey.
QColor severityColor(Severity severity) {
    const Theme* theme = Theme::instance();
    const StatusPalette::Colors light = StatusPalette::light();
    switch (severity) {
    case Severity::high: return theme ? theme->status()->danger() : light.danger;
    case Severity::medium: return theme ? theme->status()->caution() : light.caution;
    case Severity::low: return QColor::fromRgba(kLowSeverity);
    case Severity::info: return theme ? theme->outline() : QColor(Qt::gray);
    }
    return QColor(Qt::gray);
}

QColor toneColor(Tone tone) {
    const Theme* theme = Theme::instance();
    const StatusPalette::Colors light = StatusPalette::light();
    switch (tone) {
    case Tone::good: return theme ? theme->status()->success() : light.success;
    case Tone::warn: return theme ? theme->status()->caution() : light.caution;
    // Neutral leaves the switch for the plain text colour below.
    case Tone::neutral: break;
    }
    return theme ? theme->onSurface() : QColor(Qt::black);
}

// ---- rows -------------------------------------------------------------

void ResultRowsModel::setContent(Content content) {
    // Equal content ends here with no signal, so a refresh that changed nothing in the table
    // leaves the view alone.
    if (content == content_) return;
    // Worked out before content is moved from. Comparing table addresses is sound because content_
    // still holds the old outcome, so the old table's address cannot have been reused.
    const bool replaced = content.table != content_.table || content.outcome != content_.outcome;
    const int oldRows = rowCount(), oldColumns = columnCount();
    // The header counts as row 0, hence the extra one: 200 matches make 201 model rows, and a
    // search with no match still leaves 1.
    const int newRows = content.table ? static_cast<int>(content.rows.size()) + 1 : 0;
    const int newColumns = content.table ? static_cast<int>(content.table->headers.size()) : 0;
    // Row signals cannot express a new column count or a mirrored column order, and starting from
    // or ending at nothing has no common rows to keep, so these cases reset.
    if (oldRows == 0 || newRows == 0 || oldColumns != newColumns || content.rightToLeft != content_.rightToLeft) {
        beginResetModel();
        content_ = std::move(content);
        endResetModel();
    } else {
        // The same shape: the view keeps its cells and is told which rows
        // came, went or changed, instead of building 800 cells anew for
        // every keystroke of a search or switch of tables.
        if (newRows < oldRows) {
            // The range is inclusive and in old row numbers: going from 201 rows to 6 removes 6 to
            // 200. The content must change between begin and end, because the view may ask for
            // rowCount() at either signal.
            beginRemoveRows({}, newRows, oldRows - 1);
            content_ = std::move(content);
            endRemoveRows();
        } else if (newRows > oldRows) {
            beginInsertRows({}, oldRows, newRows - 1);
            content_ = std::move(content);
            endInsertRows();
        } else {
            content_ = std::move(content);
        }
        // Rows were added or cut at the end only, so the ones that stayed may now show other
        // cells. Both counts are above zero here, so common is at least 1 and the header is
        // announced as well.
        const int common = std::min(oldRows, newRows);
        emit dataChanged(index(0, 0), index(common - 1, newColumns - 1));
    }
    // Comes last, so that a listener already finds the new content in place. A changed search in
    // the same table does not send it.
    if (replaced) emit tableReplaced();
}

int ResultRowsModel::rowCount(const QModelIndex& parent) const {
    // A table has no child rows, so any valid parent gets 0.
    if (parent.isValid() || !content_.table) return 0;
    return static_cast<int>(content_.rows.size()) + 1;
}

int ResultRowsModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid() || !content_.table) return 0;
    return static_cast<int>(content_.table->headers.size());
}

QVariant ResultRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !content_.table) return {};
    const int columns = columnCount();
    // Right-to-left mirrors the columns here, not in the data: with 5 columns, view column 0 reads
    // table column 4.
    const int column = content_.rightToLeft ? columns - 1 - index.column() : index.column();
    if (column < 0 || column >= columns) return {};
    const bool header = index.row() == 0;
    switch (role) {
    case Qt::DisplayRole: {
        if (header) return q(content_.table->headers[column]);
        // Two steps: the view row less the header gives an entry in rows, and that entry is the
        // row's position in the full table. View row 3 reads rows[2], which may be table row 57.
        const std::size_t position = content_.rows.at(index.row() - 1);
        // The column count comes from the headers, so a table with fewer cell columns than headers
        // shows empty text in the rest.
        if (static_cast<std::size_t>(column) >= content_.table->rows.columns()) return QString();
        return q(content_.table->rows.cell(position, column));
    }
    case HeaderRole: return header;
    case TintRole:
        // Tints run parallel to the shown rows, not to the table; an empty list means the table
        // has no severities.
        if (header || content_.tints.empty()) return QColor(Qt::transparent);
        return content_.tints.at(index.row() - 1);
    }
    return {};
}

QHash<int, QByteArray> ResultRowsModel::roleNames() const {
    return {{Qt::DisplayRole, "display"}, {HeaderRole, "header"}, {TintRole, "tint"}};
}

// ---- the view ---------------------------------------------------------

ResultsModel::ResultsModel(QObject* parent)
    : QObject(parent),
      adapter_(ControllerAdapter::instance()),
      metrics_(new RecordListModel({"label", "value", "accent"}, this)),
      chips_(new RecordListModel({"severity", "label", "name", "selected", "accent"}, this)),
      findings_(new RecordListModel({"severity", "title", "detail", "accent"}, this)),
      segments_(new RecordListModel({"label", "name", "selected"}, this)),
      rows_(new ResultRowsModel(this)) {
    // Both connections are optional, as either instance may be null; without an adapter
    // controller() is null and every list stays empty.
    if (adapter_) connect(adapter_, &ControllerAdapter::changed, this, &ResultsModel::refresh);
    if (Theme* theme = Theme::instance()) connect(theme, &Theme::changed, this, &ResultsModel::refresh);
    refresh();
}

ToolController* ResultsModel::controller() const { return adapter_ ? &adapter_->controller() : nullptr; }

QString ResultsModel::summary() const { return outcome_ ? q(outcome_->summary) : QString(); }

QString ResultsModel::tableTitle() const {
    return outcome_ && shownTable_ ? q(outcome_->tables[*shownTable_].title) : QString();
}

QString ResultsModel::searchText() const {
    const ToolController* c = controller();
    return c ? q(c->searchText()) : QString();
}

void ResultsModel::refresh() {
    const ToolController* c = controller();
    outcome_ = c ? c->outcome() : nullptr;
    // Set together with outcome_, because the index is only meaningful for that outcome's tables.
    shownTable_ = outcome_ ? shownTableIndex(*outcome_, c->selectedTable()) : std::nullopt;

    QList<QVariantMap> metrics, chips, findings, segments;
    // Cleared first, so that without an outcome nothing of the previous run remains.
    findingsNote_.clear();
    rowNote_.clear();
    matchCount_ = 0;
    ResultRowsModel::Content rows;
    if (outcome_) {
        for (const Metric& m : outcome_->metrics)
            metrics.append({{"label", q(m.label)}, {"value", q(m.value)}, {"accent", toneColor(m.tone)}});

        const auto filter = c->severityFilter();
        // Counts come from all findings, not the filtered ones, so choosing one chip does not make
        // the others vanish or change their numbers.
        for (const SeverityCount& count : severityCounts(outcome_->findings)) {
            const std::string severity = tarnwick::tr(severityName(count.severity));
            const std::string n = std::to_string(count.count);
            chips.append({{"severity", q(toString(count.severity))},
                          {"label", q(severity + " " + n)},
                          // What pressing it does, for screen readers.
                          {"name", q(tarnwick::tr("Filter findings: {severity}, {count}", {{"severity", severity}, {"count", n}}))},
                          {"selected", filter == count.severity},
                          {"accent", severityColor(count.severity)}});
        }
        const std::vector<Finding> filtered = c->filteredFindings();
        for (std::size_t i = 0; i < filtered.size() && i < kShownFindings; ++i)
            findings.append({{"severity", q(toString(filtered[i].severity))},
                             {"title", q(filtered[i].title)},
                             {"detail", q(filtered[i].detail)},
                             {"accent", severityColor(filtered[i].severity)}});
        if (filtered.size() > kShownFindings)
            findingsNote_ = QStringLiteral("Showing %1 of %2. The printable report lists them all.")
                                .arg(kShownFindings)
                                .arg(filtered.size());

        for (std::size_t t = 0; t < outcome_->tables.size(); ++t) {
            const std::string title = trTableTitle(outcome_->tables[t].title);
            // The size of the whole table, regardless of the search; matchCount_ carries the
            // number of hits.
            const std::string n = std::to_string(outcome_->tables[t].rows.rows());
            segments.append({{"label", q(title + " (" + n + ")")},
                             {"name", q(tarnwick::tr("Show: {table}, {count} rows", {{"table", title}, {"count", n}}))},
                             {"selected", shownTable_ == t}});
        }

        if (shownTable_) {
            const ResultTable& table = outcome_->tables[*shownTable_];
            const std::vector<std::size_t>& matches = matchesFor(outcome_, *shownTable_, c->searchText());
            matchCount_ = static_cast<int>(matches.size());
            if (matches.size() > kShownRows)
                rowNote_ = QStringLiteral("Showing %1 of %2 rows. Export the CSV for all of them.")
                               .arg(kShownRows)
                               .arg(matches.size());
            // The table pointer leads into the outcome, so the content holds the outcome as well
            // and the pointer stays valid as long as the model keeps it.
            rows.outcome = outcome_;
            rows.table = &table;
            // Copies at most kShownRows positions out of the shared cache: 1000 matches give the
            // first 200 in table order.
            rows.rows.assign(matches.begin(), matches.begin() + std::min(matches.size(), kShownRows));
            const TranslatorAdapter* language = TranslatorAdapter::instance();
            rows.rightToLeft = language && language->rightToLeft();
            if (table.rowSeverities) {
                // Severities are stored by table position, so they are looked up with the position
                // and appended in shown order, which keeps tints in step with rows.
                for (std::size_t position : rows.rows)
                    rows.tints.push_back(withAlpha(severityColor(table.rowSeverities->at(position)), kRowTint));
            }
        }
    }
    // Handed over even when empty, which is what clears the page once there is no outcome. The
    // models are filled before changed() goes out, so its listeners see lists, notes and counts
    // that agree.
    metrics_->setItems(std::move(metrics));
    chips_->setItems(std::move(chips));
    findings_->setItems(std::move(findings));
    segments_->setItems(std::move(segments));
    rows_->setContent(std::move(rows));
    emit changed();
}

int ResultsModel::tilesPerLine(qreal paneWidth, int metricCount) const {
    // A negative count would turn into a huge number in the unsigned cast.
    return tarnwick::tilesPerLine(paneWidth, static_cast<std::size_t>(std::max(metricCount, 0)));
}

void ResultsModel::selectTable(int index) {
    if (adapter_) adapter_->selectTable(index);
}

void ResultsModel::setSearch(const QString& text) {
    if (adapter_) adapter_->setSearch(text);
}

void ResultsModel::toggleSeverityFilter(const QString& severity) {
    if (adapter_) adapter_->toggleSeverityFilter(severity);
}

void ResultsModel::save(const std::string& name, std::string text, std::string successMessage) {
    PlatformServices* services = platformServices();
    if (!services) return;
    // The callbacks may run after this object is gone; the guarded pointer then reads as null and
    // the message is dropped.
    QPointer<ResultsModel> self(this);
    saveOutput(
        *services, name, std::move(text), std::move(successMessage),
        [self](const std::string& message) {
            // This message is dropped unless shown_ is set when it arrives.
            if (self && self->shown_) emit self->message(q(message));
        },
        // Said wherever the results are: the user may be about to close the
        // window believing the list is saved.
        [self](const std::string& message) {
            if (self) emit self->message(q(message));
        });
}

void ResultsModel::exportCsv() {
    const ToolController* c = controller();
    if (!outcome_ || !shownTable_ || !c) return;
    // Built now from the outcome on screen; the dialog then runs on its own.
    const ResultTable& table = outcome_->tables[*shownTable_];
    save(suggestedCsvName(c->spec().id, table.title), tableToCsv(table), csvSavedMessage(table.title));
}

void ResultsModel::exportAllColumnsCsv() {
    const ToolController* c = controller();
    // Reading outcome_ and shownTable_ below relies on canExportAllColumns() being false when
    // either is missing.
    if (!canExportAllColumns() || !c) return;
    const ResultTable& table = outcome_->tables[*shownTable_];
    save(suggestedFullRowCsvName(c->spec().id, table.title), fullRowCsv(table), csvSavedMessage(table.title));
}

void ResultsModel::exportReport() {
    if (!outcome_) return;
    save(kReportFileName, buildReport(*outcome_), kReportSavedMessage);
}

}  // namespace tarnwick
