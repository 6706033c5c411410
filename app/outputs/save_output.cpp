#include "outputs/save_output.h"

namespace tarnwick {

void saveOutput(PlatformServices& services, const std::string& suggestedName, std::string text,
                std::string successMessage, std::function<void(const std::string&)> confirm) {
    // The text is UTF-8 already and is written byte for byte: no mark is put
    // in front of it.
    services.saveFileAs(suggestedName, std::move(text),
                        [message = std::move(successMessage), confirm = std::move(confirm)](
                            std::optional<std::string> path, std::exception_ptr error) {
                            if (error || !path) return;
                            if (confirm) confirm(message);
                        });
}

}  // namespace tarnwick
