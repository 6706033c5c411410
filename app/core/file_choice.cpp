#include "core/file_choice.h"

#include <exception>
#include <stdexcept>

#include "core/table.h"

namespace tarnwick {

const std::vector<std::string>& chosenFileExtensions() {
    static const std::vector<std::string> extensions{"csv", "tsv", "txt", "xlsx"};
    return extensions;
}

std::string fileTooLargeMessage() {
    return "The file is larger than " + std::to_string(kChosenFileMaxBytes / 1'048'576) + " MB.";
}

namespace {

std::string messageOf(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Could not read the file.";
    }
}

}  // namespace

std::optional<std::string> loadChosenFile(ToolController& controller, const std::string& inputId,
                                          const PickedFile& file, std::function<void(const std::string&)> failed,
                                          std::function<void()> loaded) {
    // An unknown size skips the check; the reader refuses an oversized file anyway.
    std::optional<std::uint64_t> size;
    try {
        size = file.length();
    } catch (...) {
    }
    if (size && *size > kChosenFileMaxBytes) return fileTooLargeMessage();
    std::string bytes;
    try {
        bytes = file.readBytes();
    } catch (...) {
        // A file that vanished or cannot be opened: say why rather than let
        // the failure escape into the event loop.
        return messageOf(std::current_exception());
    }
    controller.loadFile(inputId, std::move(bytes), file.name(),
                        [&controller, failed = std::move(failed), loaded = std::move(loaded)](std::exception_ptr e) {
                            if (e) {
                                if (failed) failed(messageOf(e));
                            } else if (!controller.error() && loaded) {
                                loaded();
                            }
                        });
    return std::nullopt;
}

}  // namespace tarnwick
