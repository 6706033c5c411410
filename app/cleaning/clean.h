#pragma once

#include <cstddef>

#include "core/tool.h"

namespace tarnwick {

// The work function of the contact-list cleaner: every row of the input "list"
// ends in the clean list or among the removed rows. Throws ToolError when the
// list or the e-mail column is missing.
RunOutcome cleanContacts(const InputMap& inputs, const OptionValues& options);
// The same, with the rows checked in blocks of `rowsPerBlock` (0 counts as 1),
// most of them on a second thread when there are several; the result never
// depends on the block size.
RunOutcome cleanContactsInBlocks(const InputMap& inputs, const OptionValues& options, std::size_t rowsPerBlock);

// "clean" of "rows" as a percentage with one decimal, rounded half up; "—" for no rows.
std::string listHealth(std::size_t clean, std::size_t rows);

}  // namespace tarnwick
