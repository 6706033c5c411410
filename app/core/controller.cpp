/*
 * Keeps the state of a tool page: loaded tables, option values, the last outcome or error, and the
 * filter, search and table on view. Loading a file and running the tool set busy_, give the slow
 * part to the JobRunner and carry its result in a shared Result to a completion step, which writes
 * it into the members and tells the observers. After a table is loaded, column options are filled
 * by comparing header names. The completion steps capture `this`, so the controller must outlive
 * the jobs it started.
 */
#include "core/controller.h"

#include <algorithm>

#include "core/text.h"

namespace tarnwick {

namespace {

// Gives a number only for digits in their plain form: "7" gives 7, while "07", "-1" and "" give
// nothing and count as ordinary names.
std::optional<std::uint64_t> indexValue(const std::string& key) {
    // Ten digits reach at most 9,999,999,999, so the 64-bit sum below cannot overflow.
    if (key.empty() || key.size() > 10) return std::nullopt;
    if (key.size() > 1 && key[0] == '0') return std::nullopt;
    std::uint64_t v = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (v >= 4'294'967'295ULL) return std::nullopt;
    return v;
}

// Works in both directions, so "email" matches the longer "workemail" as well as the shorter
// "mail".
bool containsEitherWay(const std::string& k, const std::string& a) {
    return k.find(a) != std::string::npos || a.find(k) != std::string::npos;
}

}  // namespace

std::vector<std::string> keyOrder(const std::vector<std::string>& keys) {
    std::vector<std::pair<std::uint64_t, std::string>> indexLike;
    std::vector<std::string> others;
    for (const auto& k : keys) {
        if (auto v = indexValue(k)) {
            indexLike.emplace_back(*v, k);
        } else {
            others.push_back(k);
        }
    }
    // Compares by value, not by text: "b", "10", "a", "2" ends up as "2", "10", "b", "a".
    std::stable_sort(indexLike.begin(), indexLike.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> out;
    out.reserve(keys.size());
    for (auto& [v, k] : indexLike) out.push_back(std::move(k));
    for (auto& k : others) out.push_back(std::move(k));
    return out;
}

// An exact match wins over a partial one wherever the columns stand: for "email", the columns
// "email status" and "email" give the second. The result is the table's own key, not the form used
// for comparing.
std::string guessColumn(const ParsedTable& table, std::string_view preferred,
                        const std::vector<std::string>& aliases) {
    if (table.rowCount() == 0) return "";
    const std::vector<std::string> candidates = keyOrder(table.columnKeys);
    std::vector<std::string> forms;
    forms.reserve(candidates.size());
    for (const auto& c : candidates) forms.push_back(matchKey(c));

    const std::string p = matchKey(preferred);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (forms[i] == p) return candidates[i];
    }
    std::vector<std::string> wanted{p};
    for (const auto& a : aliases) wanted.push_back(matchKey(a));
    // Names are the outer loop, so an earlier alias beats an earlier column.
    for (const auto& a : wanted) {
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            if (containsEitherWay(forms[i], a)) return candidates[i];
        }
    }
    return "";
}

// The runner is kept by reference and must outlive the controller.
ToolController::ToolController(ToolSpec spec, JobRunner& runner, TableReader reader)
    : spec_(std::move(spec)), runner_(runner), reader_(std::move(reader)) {
    applyDefaults();
}

std::string ToolController::value(const std::string& key) const {
    const auto it = values_.find(key);
    return it == values_.end() ? std::string() : it->second;
}

void ToolController::applyDefaults() {
    for (const auto& option : spec_.options) {
        if (option.kind == OptionKind::choice && option.defaultValue.empty() && !option.choices.empty()) {
            values_[option.key] = option.choices.front();
        } else {
            values_[option.key] = option.defaultValue;
        }
    }
}

// Keeps a chosen column that the loaded table still has and replaces it otherwise. Options whose
// input is not loaded stay as they are.
void ToolController::autoPickColumns() {
    for (const auto& option : spec_.options) {
        if (option.kind != OptionKind::column) continue;
        const auto it = inputs_.find(option.sourceInput);
        if (it == inputs_.end()) continue;
        const ParsedTable& table = *it->second;
        const std::string current = value(option.key);
        if (table.columnIndex(current)) continue;
        // The first alias doubles as the preferred name. Without aliases there is nothing to guess
        // from, so the column is cleared.
        values_[option.key] =
            option.aliases.empty() ? std::string() : guessColumn(table, option.aliases.front(), option.aliases);
    }
}

// Reads the samples on the calling thread, not through the runner, so the tables are in place on
// return.
void ToolController::loadSample() {
    inputs_.clear();
    for (const auto& slot : spec_.inputs) {
        inputs_[slot.id] = std::make_shared<const ParsedTable>(
            reader_(std::string(slot.sampleCsv), "sample-" + slot.id + ".csv", kDefaultMaxBytes));
    }
    // Must come before the picking, which would otherwise keep an earlier choice that the sample
    // also has as a column.
    applyDefaults();
    autoPickColumns();
    outcome_.reset();
    error_.reset();
    notify();
}

// The old table and outcome stay until the new file has been read, so a failed load leaves both
// untouched.
void ToolController::loadFile(const std::string& inputId, std::string bytes, const std::string& fileName,
                              LoadDone done) {
    busy_ = true;
    notify();
    struct Result {
        TableRef table;
        std::exception_ptr failure;
    };
    auto result = std::make_shared<Result>();
    runner_.start(
        [result, reader = reader_, bytes = std::move(bytes), fileName]() mutable {
            try {
                result->table =
                    std::make_shared<const ParsedTable>(reader(std::move(bytes), fileName, kChosenFileMaxBytes));
            } catch (...) {
                // An exception leaving a thread's function would end the program, so it is carried
                // to the completion step instead.
                result->failure = std::current_exception();
            }
        },
        [this, result, inputId, done = std::move(done)] {
            std::exception_ptr passOn;
            if (result->table) {
                inputs_[inputId] = result->table;
                // Needs the new table in inputs_ already, since it looks the columns up there.
                autoPickColumns();
                error_.reset();
                outcome_.reset();
            } else {
                try {
                    std::rethrow_exception(result->failure);
                } catch (const ImportError& e) {
                    error_ = e.what();
                } catch (...) {
                    passOn = result->failure;
                }
            }
            busy_ = false;
            notify();
            // Comes last, because the callback may read the new state: loadChosenFile checks
            // error() in it.
            if (done) done(passOn);
        });
}

void ToolController::startOver() {
    inputs_.clear();
    applyDefaults();
    outcome_.reset();
    error_.reset();
    notify();
}

void ToolController::run(RunDone done) {
    // The job works on copies, so options changed while it runs do not reach it.
    InputMap inputs = inputs_;
    OptionValues values = values_;
    busy_ = true;
    notify();
    struct Result {
        std::shared_ptr<const RunOutcome> outcome;
        std::exception_ptr failure;
    };
    auto result = std::make_shared<Result>();
    runner_.start(
        [result, run = spec_.run, inputs = std::move(inputs), values = std::move(values)] {
            try {
                result->outcome = std::make_shared<const RunOutcome>(run(inputs, values));
            } catch (...) {
                result->failure = std::current_exception();
            }
        },
        [this, result, done = std::move(done)] {
            const bool ok = result->outcome != nullptr;
            if (ok) {
                outcome_ = result->outcome;
                // The view settings belonged to the old outcome; its table index might not exist
                // in the new one.
                severityFilter_.reset();
                selectedTable_ = 0;
                searchText_.clear();
                error_.reset();
            } else {
                try {
                    std::rethrow_exception(result->failure);
                } catch (const ToolError& e) {
                    error_ = e.what();
                } catch (const std::exception& e) {
                    error_ = std::string(kRunFailedPrefix) + e.what();
                } catch (...) {
                    error_ = std::string(kRunFailedPrefix) + "unknown error";
                }
                // Cleared before observers hear of the failure, so no screen
                // shows the old results beside the new error.
                outcome_.reset();
            }
            busy_ = false;
            notify();
            if (done) done(ok);
        });
}

// The outcome was computed with the old value, so it is dropped rather than shown beside the new
// one.
void ToolController::setOption(const std::string& key, const std::string& value) {
    values_[key] = value;
    outcome_.reset();
    notify();
}

void ToolController::setSearch(const std::string& text) {
    searchText_ = text;
    notify();
}

void ToolController::selectTable(std::size_t index) {
    selectedTable_ = index;
    searchText_.clear();
    notify();
}

// Choosing the active severity again turns the filter off; choosing another replaces it.
void ToolController::toggleSeverityFilter(Severity severity) {
    if (severityFilter_ == severity) {
        severityFilter_.reset();
    } else {
        severityFilter_ = severity;
    }
    notify();
}

std::vector<std::string> ToolController::columnsOf(const std::string& inputId) const {
    const auto it = inputs_.find(inputId);
    return it == inputs_.end() ? std::vector<std::string>{} : it->second->columnKeys;
}

// Asks only whether each slot has a table, so a tool without input slots is ready at once.
bool ToolController::inputsReady() const {
    return std::all_of(spec_.inputs.begin(), spec_.inputs.end(),
                       [this](const InputSlot& slot) { return inputs_.count(slot.id) > 0; });
}

std::vector<Finding> ToolController::filteredFindings() const {
    std::vector<Finding> out;
    if (!outcome_) return out;
    for (const auto& f : outcome_->findings) {
        if (!severityFilter_ || f.severity == *severityFilter_) out.push_back(f);
    }
    return out;
}

// Ids count up and are not reused, so a late removal cannot hit a newer observer.
ToolController::ObserverId ToolController::addObserver(Observer observer) {
    const ObserverId id = nextObserver_++;
    observers_.emplace(id, std::move(observer));
    return id;
}

void ToolController::removeObserver(ObserverId id) { observers_.erase(id); }

void ToolController::notify() {
    // Copied so an observer may add or remove observers while being told.
    const auto observers = observers_;
    // An observer removed during this round is still called in it; one added is first called in
    // the next.
    for (const auto& [id, observer] : observers) observer();
}

}  // namespace tarnwick
