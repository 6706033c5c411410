#pragma once

#include <functional>
#include <string>

#include "core/platform_services.h"

namespace tarnwick {

// Saves an output text through the save dialog, as UTF-8 without a byte-order
// mark. `confirm` runs with `successMessage` only once a file was written: a
// cancelled dialog ends silently, and so does a failed write, which must never
// read as a success.
void saveOutput(PlatformServices& services, const std::string& suggestedName, std::string text,
                std::string successMessage, std::function<void(const std::string& message)> confirm);

}  // namespace tarnwick
