#pragma once

#include "core/tool.h"

namespace tarnwick {

// The work function of the contact-list cleaner: every row of the input "list"
// ends in the clean list or among the removed rows. Throws ToolError when the
// list or the e-mail column is missing.
RunOutcome cleanContacts(const InputMap& inputs, const OptionValues& options);

// "clean" of "rows" as a percentage with one decimal, rounded half up; "—" for no rows.
std::string listHealth(std::size_t clean, std::size_t rows);

}  // namespace tarnwick
