/*
 * Translates interface texts, with the source text itself as the lookup key and as the result when
 * no translation is found. A language change passes from restoreLanguage or setLanguage through
 * applyLanguage, which loads and parses a JSON asset, replaces the map and then tells the
 * observers. Lookups read that same map, so they follow the change at once. The callbacks capture
 * the translator, which must outlive those still pending.
 */
#include "l10n/translator.h"

#include <nlohmann/json.hpp>

#include "core/text.h"

namespace tarnwick {

namespace {

void replaceAll(std::string& text, std::string_view marker, std::string_view value) {
    // An empty marker matches at every position, so the loop below would never end.
    if (marker.empty()) return;
    std::size_t at = 0;
    while ((at = text.find(marker, at)) != std::string::npos) {
        text.replace(at, marker.size(), value);
        // Steps over the inserted value, so a value that itself contains the marker is not
        // replaced again without end.
        at += value.size();
    }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The first number of a text as [begin, end); begin == size when there is none.
// A run of digits, commas and full stops is one number, so "1,024." keeps
// its full stop with it.
std::pair<std::size_t, std::size_t> firstNumber(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && !isDigit(text[start])) ++start;
    if (start == text.size()) return {start, start};
    std::size_t end = start + 1;
    while (end < text.size() && (isDigit(text[end]) || text[end] == ',' || text[end] == '.')) ++end;
    return {start, end};
}

// Replaces only the given range: "3 of 10 rows" with the range [0, 1) becomes "{n} of 10 rows".
std::string withNumberMarker(std::string_view text, std::size_t start, std::size_t end) {
    std::string key(text.substr(0, start));
    key += "{n}";
    key += text.substr(end);
    return key;
}

}  // namespace

std::string fillPlaceholders(std::string text, const Placeholders& placeholders) {
    for (const auto& [name, value] : placeholders) replaceAll(text, "{" + name + "}", value);
    return text;
}

std::optional<TranslationMap> parseTranslations(std::string_view json) {
    if (!isValidUtf8(json)) return std::nullopt;
    auto parsed = nlohmann::json::parse(json.begin(), json.end(), nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_object()) return std::nullopt;  // also covers a parse failure (discarded)
    TranslationMap map;
    for (const auto& [key, value] : parsed.items()) {
        // Non-string and empty values are left out, so their keys fall back to the source text
        // instead of showing blank.
        if (!value.is_string()) continue;
        const auto& text = value.get_ref<const std::string&>();
        if (!text.empty()) map.emplace(key, text);
    }
    return map;
}

std::string numberKey(std::string_view text) {
    const auto [start, end] = firstNumber(text);
    if (start == text.size()) return std::string(text);
    return withNumberMarker(text, start, end);
}

std::string translationAssetPath(std::string_view code) { return "assets/l10n/" + std::string(code) + ".json"; }

std::string Translator::translate(std::string_view text, const Placeholders& placeholders) const {
    if (useLookup_) return lookup(text, placeholders);
    return fillPlaceholders(std::string(text), placeholders);
}

std::string Translator::lookup(std::string_view text, const Placeholders& placeholders) const {
    auto found = translations_.find(text);
    // The retry needs a call without placeholders. "1,024 rows" is looked up as "{n} rows", and
    // "1,024" goes back into the translation exactly as written.
    if (found == translations_.end() && placeholders.empty() && !translations_.empty()) {
        // Texts with a count are translated once, under "{n}" in place of
        // the first number.
        const auto [start, end] = firstNumber(text);
        if (start < text.size()) {
            auto numbered = translations_.find(withNumberMarker(text, start, end));
            if (numbered != translations_.end()) {
                std::string result = numbered->second;
                replaceAll(result, "{n}", text.substr(start, end - start));
                return result;
            }
        }
    }
    std::string result = found != translations_.end() ? found->second : std::string(text);
    return fillPlaceholders(std::move(result), placeholders);
}

// A text can have a separate translation per context, stored under "context|text". Without one,
// the plain translation applies, including its number retry.
std::string Translator::translateIn(std::string_view context, std::string_view text) const {
    if (useLookup_) {
        std::string key(context);
        key += '|';
        key += text;
        if (auto found = translations_.find(key); found != translations_.end()) return found->second;
    }
    return translate(text);
}

PlatformServices* Translator::services() const { return services_ ? services_ : platformServices(); }

void Translator::restoreLanguage(Done done) {
    useLookup_ = true;
    localisationStarted_ = true;
    auto* svc = services();
    store_ = svc ? svc->settingsStore() : nullptr;
    // A missing or empty setting falls back to the system language. The lambda is mutable because
    // it moves done out, so it may run only once.
    auto proceed = [this, done = std::move(done)](std::optional<std::string> stored) mutable {
        std::string code = (stored && !stored->empty()) ? *stored : systemLanguage();
        applyLanguage(code, std::move(done));
    };
    if (!store_) {
        proceed(std::nullopt);
        return;
    }
    store_->read(kLanguageSettingKey, std::move(proceed));
}

void Translator::applyLanguage(const std::string& requested, Done done) {
    useLookup_ = true;
    const std::string code(languageFor(requested).code);
    // Only the latest request may take effect. If "fr" (2) is requested while "de" (1) is loading,
    // the late "de" map is dropped, though its done still runs.
    const std::size_t generation = ++applyGeneration_;
    auto finish = [this, code, generation, done = std::move(done)](TranslationMap map) {
        if (generation == applyGeneration_) {
            // The map is replaced before setCurrent, so observers that translate again already get
            // the new language.
            translations_ = std::move(map);
            setCurrent(code);
        }
        if (done) done();
    };
    auto* svc = services();
    // English needs no asset: with an empty map every lookup returns the source text.
    if (code == "en" || !svc) {
        finish({});
        return;
    }
    svc->loadAssetText(translationAssetPath(code), [finish = std::move(finish)](std::optional<std::string> text) {
        std::optional<TranslationMap> map;
        if (text) map = parseTranslations(*text);
        // A missing or unreadable asset still makes the language current, with texts left
        // untranslated.
        finish(map ? std::move(*map) : TranslationMap{});
    });
}

void Translator::setLanguage(const std::string& code, Done done) {
    applyLanguage(code, [this, done = std::move(done)] {
        if (!store_) {
            if (auto* svc = services()) store_ = svc->settingsStore();
        }
        // Writes current_ rather than the requested code, so an unsupported request is stored as
        // "en".
        if (store_) store_->write(kLanguageSettingKey, current_);
        if (done) done();
    });
}

std::string Translator::systemLanguage() const {
    auto* svc = services();
    if (!svc) return "en";
    try {
        for (const auto& locale : svc->preferredLocales()) {
            const std::string language = languageOfLocale(locale);
            if (isSupportedLanguage(language)) return language;
        }
    } catch (...) {
        // The system's list is only a hint; English is always safe.
    }
    return "en";
}

void Translator::setCurrent(const std::string& code) {
    // Observers hear only of a changed code, not of the same language being loaded again.
    if (code == current_) return;
    current_ = code;
    // Copy: an observer may add or remove observers.
    auto observers = observers_;
    // An observer removed during this round is still called in it; one added waits for the next
    // change.
    for (auto& [id, observer] : observers) observer();
}

Translator::ObserverId Translator::addObserver(Observer observer) {
    const ObserverId id = nextObserver_++;
    observers_.emplace(id, std::move(observer));
    return id;
}

void Translator::removeObserver(ObserverId id) { observers_.erase(id); }

Translator& translator() {
    static Translator instance;
    return instance;
}

std::string tr(std::string_view text, const Placeholders& placeholders) {
    return translator().translate(text, placeholders);
}

std::string trTableTitle(std::string_view title) { return translator().translateIn(kTableTitleContext, title); }

}  // namespace tarnwick
