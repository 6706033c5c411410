/*
 * Checks a Translator against platform services that live in memory. A test puts a JSON text under
 * a language's asset path, applies the language and compares the translated texts. The fake calls
 * its callbacks before it returns, so results are checked straight after the call, with no event
 * loop. The later tests reach a language through the settings store or the system locales instead,
 * with the fake's fields serving as both the input and the record of what was asked.
 */
#include "l10n/translator.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace tarnwick {
namespace {

// Services whose store, files and system languages the test sets. Every
// completion runs at once, like the Qt services for local files.
class FakeServices final : public PlatformServices {
public:
    std::map<std::string, std::string> stored;
    // Affects both directions: a read answers with nothing, and a write reports false and leaves
    // the stored map as it was.
    bool storeFails = false;
    std::map<std::string, std::string> assets;
    std::vector<std::string> locales;
    bool localesThrow = false;
    // Counts requests for missing files too, so zero proves that no file was asked for at all.
    int assetReads = 0;
    std::vector<std::pair<std::string, std::string>> writes;

    // Keeps no data of its own. The reference lets a store see changes to the fake made after it
    // was created, and the fake must outlive it.
    class Store final : public SettingsStore {
    public:
        explicit Store(FakeServices& owner) : owner_(owner) {}
        void read(const std::string& key, std::function<void(std::optional<std::string>)> done) override {
            // A failed read gives the same answer as a missing key, so the caller can't tell the
            // two apart.
            if (owner_.storeFails) return done(std::nullopt);
            auto found = owner_.stored.find(key);
            done(found == owner_.stored.end() ? std::nullopt : std::optional<std::string>(found->second));
        }
        void write(const std::string& key, const std::string& value, std::function<void(bool)> done) override {
            // Recorded before the failure check, so a refused write is listed here as well.
            owner_.writes.emplace_back(key, value);
            if (!owner_.storeFails) owner_.stored[key] = value;
            // The callback may be empty, and calling an empty std::function throws.
            if (done) done(!owner_.storeFails);
        }

    private:
        FakeServices& owner_;
    };

    void pickFileToOpen(const std::vector<std::string>&, PickDone done) override { done(nullptr); }
    void saveFileAs(const std::string&, std::string, SaveDone done) override { done(std::nullopt, nullptr); }
    void openExternal(const std::string&) override {}
    // The caller owns the new store. Values stay in the fake, so what one store writes the next
    // one can read.
    std::unique_ptr<SettingsStore> settingsStore() override { return std::make_unique<Store>(*this); }
    void fetchText(const std::string&, FetchDone done) override { done(std::nullopt); }
    void loadAssetText(const std::string& path, AssetDone done) override {
        ++assetReads;
        auto found = assets.find(path);
        done(found == assets.end() ? std::nullopt : std::optional<std::string>(found->second));
    }
    std::vector<std::string> preferredLocales() override {
        if (localesThrow) throw std::runtime_error("no locale service");
        return locales;
    }
};

// The member order matters: the services are built before the translator and destroyed after it,
// so the pointer given to setServices stays valid for the translator's whole life.
struct Fixture {
    FakeServices services;
    Translator translator;
    Fixture() { translator.setServices(&services); }
    // The asset has to be in place first, because the load happens inside applyLanguage. Files set
    // by earlier calls stay available.
    void use(const std::string& code, const std::string& json) {
        services.assets[translationAssetPath(code)] = json;
        translator.applyLanguage(code);
    }
};

TEST(Translator, BeforeLocalisationOnlyPlaceholdersAreFilled) {
    Fixture f;
    // The German file is present but no language is applied, so an unchanged "Sample" shows that
    // nothing is loaded unasked.
    f.services.assets[translationAssetPath("de")] = R"({"Sample": "Beispiel"})";
    EXPECT_EQ(f.translator.translate("Sample"), "Sample");
    EXPECT_EQ(f.translator.translate("Update to {v}", {{"v", "1.2"}}), "Update to 1.2");
    EXPECT_FALSE(f.translator.localisationStarted());
}

TEST(Translator, LookupTable) {
    Fixture f;
    // The raw string needs its own delimiter: the entry ending in "installed)" holds a bracket
    // followed by a quote, which would end a plain raw string early.
    f.use("de", R"json({
        "Sample": "Beispiel",
        "{n} rows removed": "{n} Zeilen entfernt",
        "Kept {n} of 40 rows": "{n} von 40 Zeilen behalten",
        "Read until row {n}.": "Bis Zeile {n} gelesen.",
        "Version {v} ({cur} installed)": "Version {v} ({cur} installiert), {v}!",
        "Only {n}": "Nur {n}"
    })json");
    // The rows below expect German, so a language that did not take hold ends the test here
    // instead of failing row by row.
    ASSERT_EQ(f.translator.currentLanguage(), "de");
    // Misses are as telling as hits. "Read until row 7." takes "7." as its number and looks for
    // "Read until row {n}", but the file only has that key with a full stop, so the English comes
    // back. "Kept 3 of 41 rows" becomes "Kept {n} of 41 rows", which is not the entry for 40.
    const struct {
        std::string text;
        Placeholders placeholders;
        std::string expected;
    } cases[] = {
        {"Sample", {}, "Beispiel"},
        {"Not translated", {}, "Not translated"},
        // The number rule: the first number becomes {n} and comes back unchanged.
        {"12 rows removed", {}, "12 Zeilen entfernt"},
        {"1,024.5 rows removed", {}, "1,024.5 Zeilen entfernt"},
        // A full stop right after the number belongs to it.
        {"Read until row 7.", {}, "Read until row 7."},
        {"Read until row 7", {}, "Read until row 7"},
        // Only the first number is replaced; the second must match as written.
        {"Kept 3 of 40 rows", {}, "3 von 40 Zeilen behalten"},
        {"Kept 3 of 41 rows", {}, "Kept 3 of 41 rows"},
        // Placeholders: every occurrence, in the caller's order; unknown markers stay.
        {"Version {v} ({cur} installed)", {{"v", "2.0"}, {"cur", "1.0"}}, "Version 2.0 (1.0 installiert), 2.0!"},
        {"Hello {name} and {other}", {{"name", "Ada"}}, "Hello Ada and {other}"},
        // A call with placeholders never uses the number rule.
        {"Only 5", {{"x", "y"}}, "Only 5"},
        {"Only 5", {}, "Nur 5"},
        // One after the other: a later placeholder also fills a marker that
        // an earlier value brought in.
        {"{a}{b}", {{"a", "{b}"}, {"b", "B"}}, "BB"},
        {"{b}{a}", {{"b", "B"}, {"a", "{b}"}}, "B{b}"},
    };
    for (const auto& c : cases) EXPECT_EQ(f.translator.translate(c.text, c.placeholders), c.expected) << c.text;
}

// One English text, two senses: the table's title has its own entry where
// the language words it differently, and the plain one elsewhere.
TEST(Translator, ContextEntryOnlyWhereTheLanguageHasOne) {
    Fixture f;
    // With no language applied, the context must not leak into the result as a prefix.
    EXPECT_EQ(f.translator.translateIn("table", "Clean list"), "Clean list");
    f.use("de", R"json({
        "Clean list": "Liste bereinigen",
        "table|Clean list": "Bereinigte Liste",
        "Removed": "Entfernt"
    })json");
    EXPECT_EQ(f.translator.translate("Clean list"), "Liste bereinigen");
    // The entry is found under the context, a bar and the text.
    EXPECT_EQ(f.translator.translateIn("table", "Clean list"), "Bereinigte Liste");
    // There is no "table|Removed", so the plain entry is used. In the next check that is missing
    // too, and the bare English text remains.
    EXPECT_EQ(f.translator.translateIn("table", "Removed"), "Entfernt");
    EXPECT_EQ(f.translator.translateIn("table", "Typos corrected"), "Typos corrected");
    f.use("en", "{}");
    EXPECT_EQ(f.translator.translateIn("table", "Clean list"), "Clean list");
}

TEST(Translator, FullStopAfterNumberIsPartOfTheMatch) {
    Fixture f;
    f.use("fr", R"({"Read until row {n}": "Lu jusqu'à la ligne {n}"})");
    // "7." is the number, so the key is "Read until row {n}" and the full
    // stop comes back with the number.
    EXPECT_EQ(f.translator.translate("Read until row 7."), "Lu jusqu'à la ligne 7.");
}

TEST(Translator, NumberKeyIsTheKeyLookupTries) {
    // Commas and points inside a number belong to it, so "1,024.5" turns into one {n} while the
    // later 40 stays. A text without a number is its own key.
    const std::pair<const char*, const char*> cases[] = {
        {"12 rows removed", "{n} rows removed"},
        {"Read until row 7.", "Read until row {n}"},
        {"Kept 1,024.5 of 40 rows", "Kept {n} of 40 rows"},
        {"No number here", "No number here"},
        {"", ""},
    };
    for (const auto& [text, key] : cases) EXPECT_EQ(numberKey(text), key) << text;
}

TEST(Translator, EnglishNeverUsesTheNumberRule) {
    Fixture f;
    // This entry would match "3 rows" if the file were loaded, so the checks below would notice
    // any use of it.
    f.services.assets[translationAssetPath("en")] = R"({"{n} rows": "should not be read"})";
    f.translator.applyLanguage("en");
    EXPECT_EQ(f.translator.translate("3 rows"), "3 rows");
    EXPECT_TRUE(f.translator.translations().empty());
    EXPECT_EQ(f.services.assetReads, 0);
}

TEST(Translator, BrokenFilesFallBackToEnglishButKeepTheLanguage) {
    const char* files[] = {
        "",                                   // empty
        "not json",                           // not JSON
        "[\"Sample\", \"Beispiel\"]",         // not an object
        "{\"Sample\": \"Beisp\xff\"}",        // not UTF-8
        "{\"Sample\": \"\", \"Start over\": 3, \"More\": null}",  // no usable member
        "{\"Sample\": \"Beispiel\"",          // cut short
    };
    for (const char* file : files) {
        // A new translator for each file, so no entry can be left over from the one before.
        Fixture f;
        f.use("ar", file);
        // The choice of language does not depend on its file: Arabic stays current, and with it
        // the right-to-left layout, while the texts stay English.
        EXPECT_EQ(f.translator.currentLanguage(), "ar") << file;
        EXPECT_TRUE(f.translator.currentOption().rightToLeft);
        EXPECT_TRUE(f.translator.translations().empty()) << file;
        EXPECT_EQ(f.translator.translate("Sample"), "Sample");
        EXPECT_EQ(f.translator.translate("12 rows"), "12 rows");
    }
    // No asset is set here, so the load answers with nothing, which must end the same way as a
    // broken file.
    Fixture missing;
    missing.translator.applyLanguage("ja");
    EXPECT_EQ(missing.translator.currentLanguage(), "ja");
    EXPECT_EQ(missing.translator.translate("Sample"), "Sample");
}

TEST(Translator, ParseKeepsOnlyNonEmptyStrings) {
    // Members with unusable values are dropped one by one without spoiling the rest, and the
    // nested object is not flattened. Leaving out the empty string means that text shows in
    // English and not as a blank.
    auto map = parseTranslations(R"({"a": "A", "b": "", "c": 1, "d": {"x": "y"}, "e": "E"})");
    ASSERT_TRUE(map);
    EXPECT_EQ(*map, (TranslationMap{{"a", "A"}, {"e", "E"}}));
}

TEST(Translator, UnknownCodesBecomeEnglish) {
    // Codes must match exactly here. "EN", "de-DE" and "in" are not tidied up the way
    // languageOfLocale does it for system locales.
    for (const char* code : {"xx", "", "EN", "de-DE", "in"}) {
        Fixture f;
        // German comes first, so the fallback also has to get rid of entries that are already
        // loaded.
        f.use("de", R"({"Sample": "Beispiel"})");
        f.translator.applyLanguage(code);
        EXPECT_EQ(f.translator.currentLanguage(), "en") << code;
        EXPECT_EQ(f.translator.translate("Sample"), "Sample");
    }
}

TEST(Translator, ObserversHearOnlyRealChanges) {
    Fixture f;
    int heard = 0;
    f.translator.addObserver([&] { ++heard; });
    // English is the language before any call, so applying it changes nothing. Repeating "de"
    // below is silent for the same reason.
    f.translator.applyLanguage("en");
    EXPECT_EQ(heard, 0);
    f.translator.applyLanguage("de");
    f.translator.applyLanguage("de");
    EXPECT_EQ(heard, 1);
    f.translator.applyLanguage("nope");  // English
    EXPECT_EQ(heard, 2);
}

TEST(Translator, RestoreTakesTheStoredChoice) {
    Fixture f;
    f.services.stored[kLanguageSettingKey] = "ru";
    // The system asks for German, so ending up with Russian shows that the stored choice goes
    // first.
    f.services.locales = {"de"};
    f.services.assets[translationAssetPath("ru")] = R"({"Sample": "Образец"})";
    bool done = false;
    f.translator.restoreLanguage([&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_TRUE(f.translator.localisationStarted());
    EXPECT_EQ(f.translator.currentLanguage(), "ru");
    EXPECT_EQ(tr("Sample"), "Sample");  // the process-wide one is untouched
    EXPECT_EQ(f.translator.translate("Sample"), "Образец");
}

TEST(Translator, RestoreWithoutAUsableChoiceFollowsTheSystem) {
    // With the store failing, "fr" is there but can't be read, so the system's "es" wins.
    // "klingon" can be read, so the system is not asked and the unknown code resolves to English.
    const struct {
        std::optional<std::string> stored;
        bool storeFails;
        std::vector<std::string> locales;
        std::string expected;
    } cases[] = {
        {std::nullopt, false, {"xx", "de", "fr"}, "de"},  // first supported one wins
        {std::nullopt, false, {"xx", "yy"}, "en"},        // none supported
        {std::nullopt, false, {"id"}, "id"},
        {"", false, {"fr"}, "fr"},                        // empty counts as nothing
        {"fr", true, {"es"}, "es"},                       // unreadable store
        {"klingon", false, {"es"}, "en"},                 // stored but unknown: English
        {std::nullopt, false, {}, "en"},
    };
    for (const auto& c : cases) {
        Fixture f;
        // Without a value the key stays absent, which is a different case from a stored empty
        // string.
        if (c.stored) f.services.stored[kLanguageSettingKey] = *c.stored;
        f.services.storeFails = c.storeFails;
        f.services.locales = c.locales;
        f.translator.restoreLanguage();
        EXPECT_EQ(f.translator.currentLanguage(), c.expected) << (c.stored ? *c.stored : "-");
    }
}

TEST(Translator, SystemLanguageSurvivesAFailingLocaleService) {
    Fixture f;
    f.services.localesThrow = true;
    // The exception from the locale service must not get out of systemLanguage; it counts as
    // having no preference.
    EXPECT_EQ(f.translator.systemLanguage(), "en");
}

TEST(Translator, SetLanguageStoresWhatWasApplied) {
    Fixture f;
    f.translator.restoreLanguage();
    f.translator.setLanguage("vi");
    EXPECT_EQ(f.translator.currentLanguage(), "vi");
    // If nothing had been written, the index operator would add an empty string, and the
    // comparison would still fail as it should.
    EXPECT_EQ(f.services.stored[kLanguageSettingKey], "vi");
    f.translator.setLanguage("qq");
    // The resolved code is stored, not the "qq" that was passed in.
    EXPECT_EQ(f.services.stored[kLanguageSettingKey], "en");
    // A failing store is ignored; the choice holds for this run.
    f.services.storeFails = true;
    f.translator.setLanguage("ko");
    EXPECT_EQ(f.translator.currentLanguage(), "ko");
}

TEST(Translator, LanguageListAndLocaleCodes) {
    // Adding or removing a language means changing this number, and the right-to-left count below
    // if it applies.
    ASSERT_EQ(SupportedLanguages.size(), 17u);
    EXPECT_EQ(SupportedLanguages.front().code, "en");
    int rtl = 0;
    // Each flag adds 0 or 1. The two expected are "ar", checked further up, and "ur".
    for (const auto& option : SupportedLanguages) rtl += option.rightToLeft;
    EXPECT_EQ(rtl, 2);
    EXPECT_TRUE(languageFor("ur").rightToLeft);
    EXPECT_EQ(languageFor("zz").code, "en");

    // The code ends at the first hyphen, underscore or full stop and is put in lower case. The old
    // code "in" for Indonesian becomes "id", with or without a region.
    const std::pair<const char*, const char*> locales[] = {
        {"pt-BR", "pt"}, {"zh_Hans_CN", "zh"}, {"in", "id"}, {"in-ID", "id"}, {"DE", "de"}, {"ja.UTF-8", "ja"}};
    for (const auto& [locale, code] : locales) EXPECT_EQ(languageOfLocale(locale), code) << locale;
}

}  // namespace
}  // namespace tarnwick
