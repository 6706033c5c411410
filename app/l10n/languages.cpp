/*
 * Finds languages by exact, case-sensitive code in a linear scan of the fixed table; an unknown
 * code gives its first entry, English.
 */
#include "l10n/languages.h"

namespace tarnwick {

const LanguageOption& languageFor(std::string_view code) {
    for (const auto& option : SupportedLanguages)
        if (option.code == code) return option;
    return SupportedLanguages.front();
}

bool isSupportedLanguage(std::string_view code) {
    for (const auto& option : SupportedLanguages)
        if (option.code == code) return true;
    return false;
}

}  // namespace tarnwick
