#include "cleaning/clean.h"

#include <charconv>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cleaning/address.h"
#include "cleaning/domains.h"
#include "cleaning/texts.h"
#include "core/memory.h"
#include "core/text.h"

namespace tarnwick {

namespace {

std::string optionOr(const OptionValues& options, const std::string& key, const std::string& fallback) {
    const auto it = options.find(key);
    return it == options.end() ? fallback : it->second;
}

std::string str(std::size_t n) { return std::to_string(n); }

// The first row of each duplicate key. The keys share one buffer and the
// table is open-addressed: a map with a heap node and a heap string per
// address spent more time allocating than the cleaning spent checking. A
// slot is eight bytes, an entry's number and a piece of its hash, so that
// the table a probe lands in is small enough to stay in cache and a key is
// only compared when that piece matches.
class FirstRowIndex {
public:
    // At most `expected` keys: the table stays at most four fifths full, so a
    // probe always ends at a free slot.
    explicit FirstRowIndex(std::size_t expected) {
        std::size_t capacity = 64;
        while (capacity < expected + expected / 4) capacity <<= 1;
        reserveLarge(slots_, capacity);
        slots_.resize(capacity);
        reserveLarge(entries_, expected);
        keys_.reserve(expected * 24);
        adviseHugePages(keys_.data(), keys_.capacity());
    }

    // The hash of `key`. The slot its probe starts at is fetched meanwhile,
    // so work done before insert() hides the wait for memory, which in a
    // table of 200,000 keys is most of an insert's cost.
    std::uint64_t prepare(std::string_view key) const {
        const std::uint64_t hash = std::hash<std::string_view>{}(key);
        prefetch(&slots_[static_cast<std::size_t>(hash) & (slots_.size() - 1)]);
        return hash;
    }

    // The first row stored for `key` (whose hash prepare() gave), and
    // whether it is `row`, stored now.
    std::pair<std::size_t, bool> insert(std::string_view key, std::uint64_t hash, std::size_t row) {
        const auto tag = static_cast<std::uint32_t>(hash >> 32);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (slot.entry == 0) {
                entries_.push_back({static_cast<std::uint32_t>(keys_.size()), static_cast<std::uint32_t>(key.size()),
                                    static_cast<std::uint32_t>(row)});
                keys_.append(key);
                slot = {static_cast<std::uint32_t>(entries_.size()), tag};
                return {row, true};
            }
            if (slot.tag != tag) continue;
            const Entry& entry = entries_[slot.entry - 1];
            if (entry.length == key.size() && std::string_view(keys_).substr(entry.offset, entry.length) == key) {
                return {entry.row, false};
            }
        }
    }

private:
    // 32-bit fields: the keys come from at most 200,000 addresses of a
    // file far below 4 GiB.
    struct Slot {
        std::uint32_t entry = 0;  // 1 + the entry's position; 0: free
        std::uint32_t tag = 0;    // the high half of the key's hash
    };
    struct Entry {
        std::uint32_t offset;
        std::uint32_t length;
        std::uint32_t row;
    };

    std::vector<Slot> slots_;
    std::vector<Entry> entries_;
    std::string keys_;
};

}  // namespace

std::string texts::typoFixedDetail() {
    return std::string(" addresses had a misspelt domain (") + std::string(kTypoExampleSwap) + ", " +
           std::string(kTypoExampleTld) + ") and were corrected.";
}

std::string listHealth(std::size_t clean, std::size_t rows) {
    if (rows == 0) return "\u2014";
    // Integer arithmetic, so 57.15 is never at the mercy of binary fractions.
    const std::size_t tenths = (clean * 2000 + rows) / (2 * rows);
    return str(tenths / 10) + "." + str(tenths % 10) + "%";
}

RunOutcome cleanContacts(const InputMap& inputs, const OptionValues& options) {
    const auto list = inputs.find(texts::kListInput);
    if (list == inputs.end() || !list->second) throw ToolError(texts::kNeedList);
    const std::string emailKey = optionOr(options, texts::kEmailOption, "");
    if (emailKey.empty()) throw ToolError(texts::kNeedEmailColumn);
    const std::string nameKey = optionOr(options, texts::kNameOption, "");
    const bool fixMode = optionOr(options, texts::kTyposOption, texts::kFixThem) == texts::kFixThem;
    const bool keepMode = optionOr(options, texts::kRolesOption, texts::kFlagThem) == texts::kKeepThem;

    const ParsedTable& table = *list->second;
    const std::size_t rows = table.rowCount();
    const auto emailColumn = table.columnIndex(emailKey);
    const auto nameColumn = nameKey.empty() ? std::nullopt : table.columnIndex(nameKey);

    std::size_t empty = 0, typos = 0, invalid = 0, disposable = 0, duplicates = 0, roles = 0;
    FirstRowIndex firstRowOf(rows);

    ResultTable cleanTable{texts::kCleanListTitle, {"Email", "Name", "Domain", "Note"}, TextGrid(4), std::nullopt};
    ResultTable removedTable{texts::kRemovedTitle, {"Row", "Name", "Original", "Reason"}, TextGrid(4),
                             std::vector<Severity>{}};
    ResultTable correctedTable{texts::kCorrectedTitle, {"Row", "Name", "Original", "Corrected"}, TextGrid(4),
                               std::nullopt};
    // Room for every row in each table: address space only, until rows
    // arrive, where growing would copy each table and hold it twice.
    cleanTable.rows.reserve(rows, rows * 48);
    removedTable.rows.reserve(rows, rows * 64);
    correctedTable.rows.reserve(rows, rows * 64);
    auto& severities = *removedTable.rowSeverities;
    severities.reserve(rows);

    // Buffers used again for every row.
    std::string reason, key;
    Candidate candidate;
    char digits[24];
    const auto decimal = [&digits](std::size_t n) {
        return std::string_view(digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, n).ptr - digits));
    };
    for (std::size_t r = 0; r < rows; ++r) {
        const std::string_view rowNumber = decimal(ParsedTable::rowNumber(r));
        const std::string_view cell = emailColumn ? table.cell(r, *emailColumn) : std::string_view();
        const std::string_view name = nameColumn ? trimView(table.cell(r, *nameColumn)) : std::string_view();
        candidateAddress(cell, candidate);
        const auto remove = [&](std::string_view why, Severity severity) {
            removedTable.rows.appendRow({rowNumber, name, candidate.trimmed, why});
            severities.push_back(severity);
        };

        if (candidate.trimmed.empty()) {
            remove(texts::kReasonNoEmail, Severity::low);
            ++empty;
            continue;
        }
        std::string& address = candidate.address;
        const std::size_t at = address.find('@');
        if (at != std::string::npos && at != 0) {
            if (const auto correct = typoCorrection(domainOf(address))) {
                ++typos;
                if (fixMode) {
                    address.resize(at + 1);
                    address.append(*correct);
                    correctedTable.rows.appendRow({rowNumber, name, candidate.trimmed, address});
                } else {
                    reason.assign(texts::kReasonTypoStart).append(*correct).append(texts::kReasonTypoEnd);
                    remove(reason, Severity::medium);
                    continue;
                }
            }
        }
        // The duplicate key is only needed after the syntax and domain
        // checks, but its slot in the index can be on its way meanwhile.
        duplicateKey(address, key);
        const std::uint64_t keyHash = firstRowOf.prepare(key);
        if (!isWellFormed(address)) {
            remove(texts::kReasonInvalid, Severity::high);
            ++invalid;
            continue;
        }
        const std::string_view domain = domainOf(address);
        if (isDisposableDomain(domain)) {
            remove(texts::kReasonDisposable, Severity::high);
            ++disposable;
            continue;
        }
        const auto [firstRow, isNew] = firstRowOf.insert(key, keyHash, ParsedTable::rowNumber(r));
        if (!isNew) {
            const std::string row = str(firstRow);
            reason.assign(texts::kReasonDuplicateOf).append(row);
            remove(reason, Severity::low);
            ++duplicates;
            continue;
        }
        if (isRoleLocalPart(localPartOf(address))) {
            ++roles;
            if (!keepMode) {
                remove(texts::kReasonRole, Severity::medium);
                continue;
            }
            cleanTable.rows.appendRow({address, name, domain, texts::kNoteRole});
            continue;
        }
        cleanTable.rows.appendRow({address, name, domain, ""});
    }

    const std::size_t clean = cleanTable.rows.rows();
    const std::size_t removed = removedTable.rows.rows();

    RunOutcome outcome;
    outcome.metrics = {
        {texts::kMetricRows, str(rows), Tone::neutral},
        {texts::kMetricClean, str(clean), Tone::good},
        {texts::kMetricRemoved, str(removed), removed > 0 ? Tone::warn : Tone::good},
        {texts::kMetricTyposFixed, str(fixMode ? typos : 0), Tone::neutral},
        {texts::kMetricHealth, listHealth(clean, rows), rows > 0 && clean * 10 >= rows * 9 ? Tone::good : Tone::warn},
    };

    std::string summary = str(clean) + " of " + str(rows) + " rows are clean, unique addresses ready to import. " +
                          str(removed) + " were removed: " + str(invalid) + " invalid, " + str(disposable) +
                          " disposable, " + str(duplicates) + " duplicates";
    if (!keepMode) summary += ", " + str(roles) + " role addresses";
    if (empty >= 1) summary += ", " + str(empty) + " empty";
    summary += texts::kSummaryEnd;
    outcome.summary = std::move(summary);

    const auto addFinding = [&](std::size_t count, Severity severity, const char* title, std::string detail) {
        if (count > 0) outcome.findings.push_back({severity, title, str(count) + detail});
    };
    addFinding(invalid, Severity::high, texts::kFindingInvalid, texts::kDetailInvalid);
    addFinding(disposable, Severity::high, texts::kFindingDisposable, texts::kDetailDisposable);
    addFinding(typos, Severity::medium, texts::kFindingTypos, fixMode ? texts::typoFixedDetail() : texts::kDetailTyposRemoved);
    addFinding(roles, Severity::medium, texts::kFindingRoles, texts::kDetailRoles);
    addFinding(duplicates, Severity::low, texts::kFindingDuplicates, texts::kDetailDuplicates);
    addFinding(empty, Severity::low, texts::kFindingEmpty, texts::kDetailEmpty);

    outcome.tables.push_back(std::move(cleanTable));
    outcome.tables.push_back(std::move(removedTable));
    if (!correctedTable.rows.empty()) outcome.tables.push_back(std::move(correctedTable));
    return outcome;
}

}  // namespace tarnwick
