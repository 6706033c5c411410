#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "core/platform_services.h"

namespace tarnwick {

// Saves an output text through the save dialog, as UTF-8 without a byte-order
// mark. `confirm` runs with `successMessage` only once a file was written; a
// cancelled dialog ends silently. A failed write must never pass unnoticed:
// `failed` runs with a sentence that names the file and the system's reason
// ("Could not save tarnwick-clean-list.csv: Permission denied.").
void saveOutput(PlatformServices& services, const std::string& suggestedName, std::string text,
                std::string successMessage, std::function<void(const std::string& message)> confirm,
                std::function<void(const std::string& message)> failed);

// The sentence for a write that failed: the file's name (from `path`, else
// `suggestedName`) and the reason `error` carries.
std::string saveFailedMessage(const std::string& suggestedName, const std::optional<std::string>& path,
                              std::exception_ptr error);

}  // namespace tarnwick
