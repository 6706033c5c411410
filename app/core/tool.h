#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/text_grid.h"
#include "core/table.h"

namespace tarnwick {

enum class OptionKind { column, choice, number };
enum class Tone { neutral, good, warn };
enum class Severity { high, medium, low, info };

std::string_view toString(Tone tone);
std::string_view toString(Severity severity);
std::optional<Severity> severityFromString(std::string_view name);

// One file input of a tool.
struct InputSlot {
    std::string id;
    std::string label;      // translation key
    std::string hint;       // translation key
    std::string sampleCsv;  // the built-in sample for this input
    bool optional = false;
};

// One option the user can set; every value is kept as text.
struct OptionSpec {
    std::string key;
    std::string label;  // translation key
    std::string help;   // translation key; empty means none
    std::string defaultValue;
    std::string sourceInput;  // column options: the input whose columns are listed
    OptionKind kind = OptionKind::choice;
    std::vector<std::string> aliases;  // column options: names to look for, best first
    std::vector<std::string> choices;  // choice options: stored untranslated
    bool optional = false;             // column options: "no column" is acceptable
};

struct Metric {
    std::string label;
    std::string value;
    Tone tone = Tone::neutral;
    friend bool operator==(const Metric&, const Metric&) = default;
};

struct Finding {
    Severity severity = Severity::info;
    std::string title;
    std::string detail;
    friend bool operator==(const Finding&, const Finding&) = default;
};

using TableRef = std::shared_ptr<const ParsedTable>;

// Where the rows of a result table came from: a row of an input table each.
// An export can then write every input row whole, cells read from the table
// the run read, which is held here rather than copied.
struct RowSource {
    // An input column whose cell the export takes from a result column, as
    // an address is written as the result holds it rather than as read.
    struct Replaced {
        std::size_t inputColumn = 0;
        std::size_t resultColumn = 0;
    };
    TableRef table;
    std::vector<std::uint32_t> rows;  // per result row, its row index in `table`
    std::vector<Replaced> replaced;
    std::vector<std::size_t> appended;  // result columns written after the input's own
};

struct ResultTable {
    std::string title;
    std::vector<std::string> headers;
    TextGrid rows;  // one column per header
    std::optional<std::vector<Severity>> rowSeverities;
    std::optional<RowSource> source = std::nullopt;  // none: the rows stand on their own
};

struct RunOutcome {
    std::vector<Metric> metrics;
    std::string summary;
    std::vector<Finding> findings;
    std::vector<ResultTable> tables;
};

// Raised by a work function when an input or option it needs is missing;
// `what()` is the finished sentence shown to the user unchanged.
class ToolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using InputMap = std::map<std::string, TableRef>;
using OptionValues = std::map<std::string, std::string>;
// Synchronous and pure: it sees only its two arguments.
using RunFunction = std::function<RunOutcome(const InputMap&, const OptionValues&)>;

// What a tool needs from the user and which function does its work.
struct ToolSpec {
    std::string id;
    std::string title;
    std::string tagline;
    std::string description;
    std::string runLabel;
    std::string resultsLabel;
    std::string icon;  // a Material symbol name
    std::vector<InputSlot> inputs;
    std::vector<OptionSpec> options;
    RunFunction run;
};

}  // namespace tarnwick
