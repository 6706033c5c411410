#pragma once

#include <array>
#include <string_view>

namespace tarnwick {

struct LanguageOption {
    std::string_view code;        // two letters; also the stem of the translation file
    std::string_view nativeName;  // shown untranslated in the picker
    bool rightToLeft = false;
};

// The picker lists them in this order; English is the fallback everywhere.
inline constexpr std::array<LanguageOption, 17> SupportedLanguages{{
    {"en", "English", false},
    {"ar", "العربية", true},
    {"bn", "বাংলা", false},
    {"de", "Deutsch", false},
    {"es", "Español", false},
    {"fr", "Français", false},
    {"hi", "हिन्दी", false},
    {"id", "Bahasa Indonesia", false},
    {"ja", "日本語", false},
    {"ko", "한국어", false},
    {"pt", "Português", false},
    {"ru", "Русский", false},
    {"sw", "Kiswahili", false},
    {"tr", "Türkçe", false},
    {"ur", "اردو", true},
    {"vi", "Tiếng Việt", false},
    {"zh", "中文", false},
}};

// The option with this code, or English.
const LanguageOption& languageFor(std::string_view code);
bool isSupportedLanguage(std::string_view code);

}  // namespace tarnwick
