/*
 * Turns text from a workbook into integers, ISO dates and column indexes, and tells date formats
 * from other number formats. The functions share no state and can be called in any order. Text
 * that does not fit shows in the result: no value, the text itself or -1. A day number passes
 * through whole days since 1970 on its way to a calendar date.
 */
#include "import/cell_values.h"

#include <charconv>
#include <cmath>
#include <string>

#include "core/text.h"

namespace tarnwick {

namespace {

constexpr std::int64_t kColumnReadLimit = 1'048'576;
constexpr double kMaxDayNumber = 2'958'466;
constexpr double kMillisecondsPerDay = 86'400'000;
// Days from 1970-01-01 to the two bases of day numbers.
constexpr std::int64_t kBase1900 = -25'569;  // 1899-12-30
constexpr std::int64_t kBase1904 = -24'107;  // 1904-01-01

// Civil date from days since 1970-01-01 (proleptic Gregorian calendar).
void civilFromDays(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day) {
    // Day 0 becomes 0000-03-01, so years start in March and the leap day comes last. An input of 0
    // gives era 4, dayOfEra 135,080, yearOfEra 369, dayOfYear 306 and mp 10, hence 1970-01-01.
    days += 719'468;
    // The subtraction makes negative days round down, which keeps dayOfEra within 0 to 146,096.
    const std::int64_t era = (days >= 0 ? days : days - 146'096) / 146'097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146'097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned mp = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

// Plain division truncates towards zero; this rounds down. Day number -0.25 is -21,600,000 ms and
// so falls on day -1, 1899-12-29, not on day 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

std::optional<std::int64_t> parseInteger(std::string_view text) {
    // Only text that starts or ends with something other than a digit can
    // have a space to trim; indices and style numbers rarely do.
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (text.empty() || !digit(text.front()) || !digit(text.back())) text = trimView(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    // Below this cap, value * 10 + 9 still fits in 64 bits. Once value reaches it, further digits
    // are checked but no longer added.
    constexpr std::int64_t kCap = INT64_MAX / 10 - 1;
    for (const char c : text) {
        if (!digit(c)) return std::nullopt;
        if (value < kCap) value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

bool isBuiltInDateFormat(std::int64_t id) {
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// An unclosed quote or bracket stays as text. Escapes go before brackets so that an escaped [
// opens nothing. [Red]0 becomes 0, no date despite the d in Red; [h]:mm becomes :mm, a date.
bool isDateFormatCode(std::string_view code) {
    // Quoted words first, so a backslash or bracket inside quotes is just text.
    std::string unquoted;
    for (std::size_t i = 0; i < code.size();) {
        if (code[i] == '"') {
            const std::size_t close = code.find('"', i + 1);
            if (close != std::string_view::npos) {
                i = close + 1;
                continue;
            }
        }
        unquoted.push_back(code[i++]);
    }
    std::string unescaped;
    for (std::size_t i = 0; i < unquoted.size();) {
        if (unquoted[i] == '\\' && i + 1 < unquoted.size()) {
            std::size_t next = i + 1;
            nextCodePoint(unquoted, next);  // the escaped character may take several bytes
            i = next;
            continue;
        }
        unescaped.push_back(unquoted[i++]);
    }
    std::string rest;
    for (std::size_t i = 0; i < unescaped.size();) {
        if (unescaped[i] == '[') {
            const std::size_t close = unescaped.find(']', i + 1);
            if (close != std::string::npos) {
                i = close + 1;
                continue;
            }
        }
        rest.push_back(unescaped[i++]);
    }
    return rest.find_first_of("yYmMdDhHsS") != std::string::npos;
}

std::string dayNumberToIsoDate(std::string_view text, bool date1904) {
    const std::string_view number = trimView(text);
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size() || number.empty()) return std::string(text);
    // from_chars also accepts inf and nan, and a NaN would pass the range comparison. The limit
    // also keeps the millisecond product far inside 64 bits.
    if (!std::isfinite(value) || std::fabs(value) > kMaxDayNumber) return std::string(text);

    // Rounding before the split into days lets 45291.9999999999 count as 45292, which is
    // 2024-01-01.
    const std::int64_t milliseconds = std::llround(value * kMillisecondsPerDay);
    const std::int64_t days =
        floorDiv(milliseconds, static_cast<std::int64_t>(kMillisecondsPerDay)) + (date1904 ? kBase1904 : kBase1900);
    std::int64_t year = 0;
    unsigned month = 0, day = 0;
    civilFromDays(days, year, month, day);
    std::string out = std::to_string(year);
    out += '-';
    out += static_cast<char>('0' + month / 10);
    out += static_cast<char>('0' + month % 10);
    out += '-';
    out += static_cast<char>('0' + day / 10);
    out += static_cast<char>('0' + day % 10);
    return out;
}

std::int64_t columnIndexFromReference(std::string_view reference) {
    std::int64_t number = 0;
    std::size_t i = 0;
    for (; i < reference.size(); ++i) {
        char c = reference[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (c < 'A' || c > 'Z') break;
        // Letters count from 1 to 26 with no zero: AA is 1 * 26 + 1 = 27, index 26.
        number = number * 26 + (c - 'A' + 1);
        if (number > kColumnReadLimit) return kColumnReadLimit;
    }
    return i == 0 ? -1 : number - 1;
}

}  // namespace tarnwick
