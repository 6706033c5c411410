#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/controller.h"
#include "core/platform_services.h"

namespace tarnwick {

// The kinds the open dialog offers.
const std::vector<std::string>& chosenFileExtensions();

// "The file is larger than 20 MB."
std::string fileTooLargeMessage();

// Hands a file the user chose (button or drop) to the controller: the size is
// checked before anything is read, then the bytes go to `loadFile`, which the
// card does not wait for. Returns the transient message to show instead when
// the file was refused or could not be read; nothing when loading started.
// `failed` receives a load failure that is not the reader's own sentence;
// `loaded` runs once the file's table is the one loaded.
std::optional<std::string> loadChosenFile(ToolController& controller, const std::string& inputId,
                                          const PickedFile& file,
                                          std::function<void(const std::string& message)> failed = {},
                                          std::function<void()> loaded = {});

}  // namespace tarnwick
