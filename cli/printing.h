#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "core/controller.h"
#include "core/table.h"
#include "core/tool.h"

namespace tarnwick::cli {

// What the commands print: one JSON object, or lines for a person.
void printCleanJson(std::ostream& out, const ParsedTable& table, const ToolController& controller,
                    const RunOutcome& outcome);
// `written`: the paths --out wrote, listed last.
void printCleanText(std::ostream& out, const ParsedTable& table, const RunOutcome& outcome,
                    const std::vector<std::string>& written);
void printInspectJson(std::ostream& out, const ParsedTable& table, const std::string& email, const std::string& name);
void printInspectText(std::ostream& out, const ParsedTable& table, const std::string& email, const std::string& name);
// The built-in tables of typo domains, temporary-mail domains and role inboxes.
void printRules(std::ostream& out, bool json);

}  // namespace tarnwick::cli
