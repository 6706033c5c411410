#pragma once

#include "core/tool.h"

namespace tarnwick {

// The one tool this application carries: the contact-list cleaner.
const ToolSpec& cleaningTool();

}  // namespace tarnwick
