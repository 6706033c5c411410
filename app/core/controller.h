#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/job_runner.h"
#include "core/tool.h"

namespace tarnwick {

inline constexpr char kRunFailedPrefix[] = "Could not analyze these files: ";

// Index-like keys (0, or 1-10 digits without a leading zero, below 2^32 - 1)
// first in numeric order, then the others in their given order.
std::vector<std::string> keyOrder(const std::vector<std::string>& keys);

// The column of `table` that best matches `preferred` and `aliases`, or "".
std::string guessColumn(const ParsedTable& table, std::string_view preferred,
                        const std::vector<std::string>& aliases);

// The state of the tool page and the only place where it changes. Lives on the
// UI thread; reading a file and running the tool happen through the JobRunner.
class ToolController {
public:
    using Observer = std::function<void()>;
    using ObserverId = std::size_t;
    // Called when a load has ended. Carries a failure other than ImportError,
    // which the controller does not show and passes on untouched.
    using LoadDone = std::function<void(std::exception_ptr)>;
    using RunDone = std::function<void(bool)>;

    // Turns a file's bytes into a table, refusing more than `maxBytes`;
    // throws ImportError with a sentence for the user. Whoever builds the
    // controller passes intake's reader (tests may pass their own); it reads
    // the built-in sample too.
    using TableReader = std::function<ParsedTable(std::string bytes, const std::string& fileName,
                                                  std::size_t maxBytes)>;

    ToolController(ToolSpec spec, JobRunner& runner, TableReader reader);

    const ToolSpec& spec() const { return spec_; }
    const InputMap& inputs() const { return inputs_; }
    const OptionValues& values() const { return values_; }
    std::string value(const std::string& key) const;
    const std::shared_ptr<const RunOutcome>& outcome() const { return outcome_; }
    const std::optional<std::string>& error() const { return error_; }
    bool busy() const { return busy_; }
    std::size_t selectedTable() const { return selectedTable_; }
    const std::string& searchText() const { return searchText_; }
    std::optional<Severity> severityFilter() const { return severityFilter_; }

    void applyDefaults();
    void autoPickColumns();
    void loadSample();
    void loadFile(const std::string& inputId, std::string bytes, const std::string& fileName, LoadDone done = {});
    void startOver();
    void run(RunDone done = {});
    void setOption(const std::string& key, const std::string& value);
    void setSearch(const std::string& text);
    void selectTable(std::size_t index);
    void toggleSeverityFilter(Severity severity);

    std::vector<std::string> columnsOf(const std::string& inputId) const;
    bool inputsReady() const;
    std::vector<Finding> filteredFindings() const;

    ObserverId addObserver(Observer observer);
    void removeObserver(ObserverId id);

private:
    void notify();

    ToolSpec spec_;
    JobRunner& runner_;
    TableReader reader_;
    InputMap inputs_;
    OptionValues values_;
    std::shared_ptr<const RunOutcome> outcome_;
    std::optional<std::string> error_;
    bool busy_ = false;
    std::size_t selectedTable_ = 0;
    std::string searchText_;
    std::optional<Severity> severityFilter_;

    std::map<ObserverId, Observer> observers_;
    ObserverId nextObserver_ = 1;
};

}  // namespace tarnwick
