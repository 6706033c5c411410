#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/platform_services.h"
#include "l10n/languages.h"

namespace tarnwick {

// Placeholder name -> value, filled in the caller's order.
using Placeholders = std::vector<std::pair<std::string, std::string>>;
using TranslationMap = std::map<std::string, std::string, std::less<>>;

inline constexpr char kLanguageSettingKey[] = "qx.lang.v1";

// Replaces every "{name}" by its value, one placeholder after the other.
std::string fillPlaceholders(std::string text, const Placeholders& placeholders);

// The members of a translation file whose value is a non-empty string, or
// nothing when the text is not UTF-8, not JSON or not a JSON object.
std::optional<TranslationMap> parseTranslations(std::string_view json);

// The key a text with a count is translated under: its first number (a
// digit, then any digits, commas and full stops) replaced by "{n}". A text
// without a digit is its own key.
std::string numberKey(std::string_view text);

// The asset path of a language's translation file.
std::string translationAssetPath(std::string_view code);

// Holds the interface language and its texts. One instance serves the
// process (translator()); tests make their own. UI thread only.
class Translator {
public:
    using Observer = std::function<void()>;
    using ObserverId = std::size_t;
    using Done = std::function<void()>;

    // The routine tr() calls: placeholders only until localisation starts.
    std::string translate(std::string_view text, const Placeholders& placeholders = {}) const;
    std::string lookup(std::string_view text, const Placeholders& placeholders = {}) const;
    // `text` as it reads in `context`: the entry "context|text" where the
    // language has one, else the text's own translation.
    std::string translateIn(std::string_view context, std::string_view text) const;

    const std::string& currentLanguage() const { return current_; }
    const LanguageOption& currentOption() const { return languageFor(current_); }
    bool localisationStarted() const { return localisationStarted_; }
    const TranslationMap& translations() const { return translations_; }

    // The services used for the store, the files and the system languages;
    // the process-wide ones when none were given.
    void setServices(PlatformServices* services) { services_ = services; }

    void restoreLanguage(Done done = {});
    void applyLanguage(const std::string& code, Done done = {});
    void setLanguage(const std::string& code, Done done = {});
    std::string systemLanguage() const;

    // Told after currentLanguage changed to a different code.
    ObserverId addObserver(Observer observer);
    void removeObserver(ObserverId id);

private:
    PlatformServices* services() const;
    void setCurrent(const std::string& code);

    std::string current_ = "en";
    TranslationMap translations_;
    bool useLookup_ = false;
    bool localisationStarted_ = false;
    std::unique_ptr<SettingsStore> store_;
    PlatformServices* services_ = nullptr;
    // A newer switch supersedes one whose file is still loading.
    std::size_t applyGeneration_ = 0;
    std::map<ObserverId, Observer> observers_;
    ObserverId nextObserver_ = 1;
};

Translator& translator();

// The process-wide translation function: English text in, display text out.
std::string tr(std::string_view text, const Placeholders& placeholders = {});

// A result table's title. "Clean list" names the table (a noun) and the run
// button (a verb) alike in English; a language that words them differently
// has an entry under "table|Clean list".
inline constexpr std::string_view kTableTitleContext = "table";
std::string trTableTitle(std::string_view title);

}  // namespace tarnwick
