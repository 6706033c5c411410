#pragma once

#include <string>
#include <string_view>

#include "core/tool.h"

namespace tarnwick {

inline constexpr char kProductName[] = "Tarnwick";
inline constexpr char kMakerAddress[] = "https://korvane.com";
inline constexpr char kReportFileName[] = "tarnwick-report.html";
inline constexpr char kReportSavedMessage[] = "Report saved. Open it and print or save as PDF.";
inline constexpr std::size_t kReportRowsPerTable = 2000;

// Replaces & " ' < > and / with entities; every other character stays.
std::string htmlEscape(std::string_view text);

// Today's local date as YYYY-MM-DD.
std::string todayLocalDate();

// One self-contained single-line HTML document with everything the outcome holds
// (at most 2,000 rows per table). Always English.
std::string buildReport(const RunOutcome& outcome, std::string_view date = todayLocalDate());

}  // namespace tarnwick
