#include "cleaning/clean.h"

#include <algorithm>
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
#include "core/block_pipeline.h"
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

    // Fetches the slot where the probe for a key with this hash starts: work
    // done before insert() then hides the wait for memory, which in a table
    // of 200,000 keys is most of an insert's cost.
    void prefetch(std::uint64_t hash) const {
        tarnwick::prefetch(&slots_[static_cast<std::size_t>(hash) & (slots_.size() - 1)]);
    }

    // The first row stored for `key` (whose std::hash is `hash`), and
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

// What one row's address is, found without looking at any other row, so
// that blocks of rows can be checked on two threads. Whether it repeats an
// earlier address is left to the collecting pass, which goes in row order.
struct RowCheck {
    enum class Kind : std::uint8_t { empty, typoRemoved, invalid, disposable, wellFormed };
    Kind kind = Kind::empty;
    bool typoFound = false;  // a known misspelt domain, fixed unless kind is typoRemoved
    bool role = false;
    std::string_view trimmed;  // the cell as the user sees it
    std::string_view name;
    std::string_view correct;  // the domain a typo becomes
    // The candidate (with a typo fixed) and its duplicate key, in the
    // block's text.
    std::uint32_t address = 0, addressLength = 0, key = 0, keyLength = 0;
    std::uint64_t keyHash = 0;
};

struct CheckedRows {
    std::vector<RowCheck> rows;
    std::string text;
    std::string_view at(std::uint32_t offset, std::uint32_t length) const {
        return std::string_view(text).substr(offset, length);
    }
};

// Checks rows, with buffers used again from row to row.
class RowChecker {
public:
    RowChecker(const ParsedTable& table, std::optional<std::size_t> emailColumn, std::optional<std::size_t> nameColumn,
               bool fixMode)
        : table_(table), emailColumn_(emailColumn), nameColumn_(nameColumn), fixMode_(fixMode) {}

    void check(std::size_t first, std::size_t end, CheckedRows& out) {
        out.rows.clear();
        out.text.clear();
        for (std::size_t r = first; r < end; ++r) out.rows.push_back(check(r, out.text));
    }

private:
    RowCheck check(std::size_t r, std::string& text) {
        RowCheck row;
        const std::string_view cell = emailColumn_ ? table_.cell(r, *emailColumn_) : std::string_view();
        row.name = nameColumn_ ? trimView(table_.cell(r, *nameColumn_)) : std::string_view();
        candidateAddress(cell, candidate_);
        row.trimmed = candidate_.trimmed;
        if (row.trimmed.empty()) return row;
        std::string& address = candidate_.address;
        const std::size_t at = address.find('@');
        if (at != std::string::npos && at != 0) {
            if (const auto correct = typoCorrection(domainOf(address))) {
                row.typoFound = true;
                row.correct = *correct;
                if (!fixMode_) {
                    row.kind = RowCheck::Kind::typoRemoved;
                    return row;
                }
                address.resize(at + 1);
                address.append(*correct);
            }
        }
        row.address = static_cast<std::uint32_t>(text.size());
        row.addressLength = static_cast<std::uint32_t>(address.size());
        text.append(address);
        if (!isWellFormed(address)) {
            row.kind = RowCheck::Kind::invalid;
            return row;
        }
        if (isDisposableDomain(domainOf(address))) {
            row.kind = RowCheck::Kind::disposable;
            return row;
        }
        row.kind = RowCheck::Kind::wellFormed;
        duplicateKey(address, key_);
        row.key = static_cast<std::uint32_t>(text.size());
        row.keyLength = static_cast<std::uint32_t>(key_.size());
        row.keyHash = std::hash<std::string_view>{}(key_);
        text.append(key_);
        row.role = isRoleLocalPart(localPartOf(address));
        return row;
    }

    const ParsedTable& table_;
    const std::optional<std::size_t> emailColumn_, nameColumn_;
    const bool fixMode_;
    Candidate candidate_;
    std::string key_;
};

// Of every four blocks, the second thread checks three: this thread also
// collects every row, which costs about as much as checking three blocks in
// four leaves it.
constexpr std::size_t kCheckStride = 4;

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
    // Large enough that handing a block over costs little, small enough that
    // a few blocks stay in cache.
    constexpr std::size_t kRowsPerCheck = 4096;
    return cleanContactsInBlocks(inputs, options, kRowsPerCheck);
}

RunOutcome cleanContactsInBlocks(const InputMap& inputs, const OptionValues& options, std::size_t rowsPerBlock) {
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
    // Each clean and removed row keeps the index of the row it came from,
    // so that an export can write the whole row with the note or the reason
    // after it; the clean list's address stands in for the e-mail cell as
    // read.
    constexpr std::size_t kEmailColumn = 0, kNoteColumn = 3, kReasonColumn = 3;
    cleanTable.source = RowSource{list->second, {}, {}, {kNoteColumn}};
    if (emailColumn) cleanTable.source->replaced.push_back({*emailColumn, kEmailColumn});
    removedTable.source = RowSource{list->second, {}, {}, {kReasonColumn}};
    auto& cleanSources = cleanTable.source->rows;
    auto& removedSources = removedTable.source->rows;
    reserveLarge(cleanSources, rows);
    reserveLarge(removedSources, rows);

    // Collects the checked rows of a block in row order: the one pass that
    // looks across rows (for duplicates) and the one that fills the tables.
    std::string reason;
    char digits[24];
    const auto decimal = [&digits](std::size_t n) {
        return std::string_view(digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, n).ptr - digits));
    };
    // How many rows ahead the index slot of a row's key is fetched, so that
    // the wait for memory overlaps the rows in between.
    constexpr std::size_t kPrefetchAhead = 8;
    const auto collect = [&](std::size_t first, const CheckedRows& block) {
        const std::size_t count = block.rows.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (i + kPrefetchAhead < count && block.rows[i + kPrefetchAhead].kind == RowCheck::Kind::wellFormed) {
                firstRowOf.prefetch(block.rows[i + kPrefetchAhead].keyHash);
            }
            const RowCheck& row = block.rows[i];
            const std::size_t r = first + i;
            const std::string_view rowNumber = decimal(ParsedTable::rowNumber(r));
            const auto remove = [&](std::string_view why, Severity severity) {
                removedTable.rows.appendRow({rowNumber, row.name, row.trimmed, why});
                severities.push_back(severity);
                removedSources.push_back(static_cast<std::uint32_t>(r));
            };
            if (row.kind == RowCheck::Kind::empty) {
                remove(texts::kReasonNoEmail, Severity::low);
                ++empty;
                continue;
            }
            if (row.typoFound) ++typos;
            if (row.kind == RowCheck::Kind::typoRemoved) {
                reason.assign(texts::kReasonTypoStart).append(row.correct).append(texts::kReasonTypoEnd);
                remove(reason, Severity::medium);
                continue;
            }
            const std::string_view address = block.at(row.address, row.addressLength);
            if (row.typoFound) correctedTable.rows.appendRow({rowNumber, row.name, row.trimmed, address});
            if (row.kind == RowCheck::Kind::invalid) {
                remove(texts::kReasonInvalid, Severity::high);
                ++invalid;
                continue;
            }
            if (row.kind == RowCheck::Kind::disposable) {
                remove(texts::kReasonDisposable, Severity::high);
                ++disposable;
                continue;
            }
            const auto [firstRow, isNew] =
                firstRowOf.insert(block.at(row.key, row.keyLength), row.keyHash, ParsedTable::rowNumber(r));
            if (!isNew) {
                const std::string firstNumber = str(firstRow);
                reason.assign(texts::kReasonDuplicateOf).append(firstNumber);
                remove(reason, Severity::low);
                ++duplicates;
                continue;
            }
            if (row.role) {
                ++roles;
                if (!keepMode) {
                    remove(texts::kReasonRole, Severity::medium);
                    continue;
                }
                cleanTable.rows.appendRow({address, row.name, domainOf(address), texts::kNoteRole});
                cleanSources.push_back(static_cast<std::uint32_t>(r));
                continue;
            }
            cleanTable.rows.appendRow({address, row.name, domainOf(address), ""});
            cleanSources.push_back(static_cast<std::uint32_t>(r));
        }
    };

    rowsPerBlock = std::clamp<std::size_t>(rowsPerBlock, 1, std::max<std::size_t>(rows, 1));
    const std::size_t blocks = (rows + rowsPerBlock - 1) / rowsPerBlock;
    const auto blockStart = [rowsPerBlock](std::size_t k) { return k * rowsPerBlock; };
    const auto blockEnd = [rows, rowsPerBlock](std::size_t k) { return std::min(rows, (k + 1) * rowsPerBlock); };
    RowChecker checker(table, emailColumn, nameColumn, fixMode);
    // The second thread's checker: the same rules with buffers of its own.
    RowChecker helper(table, emailColumn, nameColumn, fixMode);
    CheckedRows mine;
    runBlocksInOrder<CheckedRows>(
        blocks, kCheckStride,
        [&](std::size_t k) {
            checker.check(blockStart(k), blockEnd(k), mine);
            collect(blockStart(k), mine);
        },
        [&](std::size_t k, CheckedRows& block) { helper.check(blockStart(k), blockEnd(k), block); },
        [&](std::size_t k, const CheckedRows& block) { collect(blockStart(k), block); });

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
