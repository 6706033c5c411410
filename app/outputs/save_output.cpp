/*
 * Hands a text to the platform's save dialog and turns its result into at most one callback. The
 * completion handler looks at the error first and has saveFailedMessage word it for `failed`;
 * otherwise a returned path leads to `confirm`.
 */
#include "outputs/save_output.h"

#include <stdexcept>

#include "core/file_path.h"

namespace tarnwick {

std::string saveFailedMessage(const std::string& suggestedName, const std::optional<std::string>& path,
                              std::exception_ptr error) {
    std::string name = suggestedName;
    if (path && !path->empty()) {
        // Only the last part of the path is shown; a path without a file name keeps the suggested
        // one.
        const std::string fromPath = utf8FromPath(pathFromUtf8(*path).filename());
        if (!fromPath.empty()) name = fromPath;
    }
    std::string reason;
    // An exception_ptr can only be read by throwing it again. A null pointer or a type outside
    // std::exception leaves the reason empty, and the general wording below steps in.
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        reason = e.what();
    } catch (...) {
    }
    while (!reason.empty() && (reason.back() == '.' || reason.back() == ' ')) reason.pop_back();
    if (reason.empty()) reason = "the file could not be written";
    return "Could not save " + name + ": " + reason + ".";
}

// The handler owns copies of what it uses, so it does not depend on this call's arguments staying
// alive.
void saveOutput(PlatformServices& services, const std::string& suggestedName, std::string text,
                std::string successMessage, std::function<void(const std::string&)> confirm,
                std::function<void(const std::string&)> failed) {
    // The text is UTF-8 already and is written byte for byte: no mark is put
    // in front of it.
    services.saveFileAs(suggestedName, std::move(text),
                        [suggestedName, message = std::move(successMessage), confirm = std::move(confirm),
                         failed = std::move(failed)](std::optional<std::string> path, std::exception_ptr error) {
                            if (error) {
                                if (failed) failed(saveFailedMessage(suggestedName, path, error));
                                return;
                            }
                            if (path && confirm) confirm(message);
                        });
}

}  // namespace tarnwick
