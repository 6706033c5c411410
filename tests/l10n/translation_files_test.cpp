// The packaged translation files against the texts the application can
// actually pass to tr(): every fixed text written at a tr() call in the
// sources, and the texts that reach tr() at run time from the tool
// descriptor and from cleaning outcomes.
//
// TARNWICK_L10N_KEYS_OUT=FILE writes the collected keys there as one JSON
// array, in the order they were found (scripts/l10n-keys wraps this).

#include "l10n/translator.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <set>
#include <sstream>

#include "cleaning/cleaning_tool.h"
#include "core/text.h"
#include "import/intake.h"
#include "screens/results_query.h"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;

const fs::path kSourceDir = TARNWICK_SOURCE_DIR;

// Every language but English has a file.
const std::vector<std::string> kTranslatedLanguages = {"ar", "bn", "de", "es", "fr", "hi", "id", "ja",
                                                    "ko", "pt", "ru", "sw", "tr", "ur", "vi", "zh"};

// Keys in the order they were first met, each once. An optional key ("table|
// Clean list", a text in a context) may stand in a file, which otherwise
// falls back to the text's plain entry.
class KeyList {
public:
    void add(const std::string& key) {
        if (!key.empty() && seen_.insert(key).second) keys_.push_back(key);
    }
    void addOptional(const std::string& key) { optional_.insert(key); }
    // The keys every file must have.
    const std::vector<std::string>& keys() const { return keys_; }
    bool contains(const std::string& key) const { return seen_.count(key) != 0 || optional_.count(key) != 0; }

private:
    std::vector<std::string> keys_;
    std::set<std::string> seen_;
    std::set<std::string> optional_;
};

// ---- fixed texts at tr() calls -----------------------------------------

struct Token {
    enum Kind { word, text, punct } kind;
    std::string value;
};

void appendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

// A small lexer for C++ and QML's JavaScript: enough to see words, string
// literals (escapes decoded, comments skipped) and single punctuation marks.
std::vector<Token> lex(std::string_view src) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < src.size()) {
        const char c = src[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (src.substr(i, 2) == "//") {
            i = src.find('\n', i);
            if (i == std::string_view::npos) i = src.size();
        } else if (src.substr(i, 2) == "/*") {
            const std::size_t end = src.find("*/", i + 2);
            i = end == std::string_view::npos ? src.size() : end + 2;
        } else if (c == '"' || c == '\'' || c == '`') {
            std::string value;
            ++i;
            while (i < src.size() && src[i] != c) {
                if (src[i] == '\\' && i + 1 < src.size()) {
                    const char e = src[i + 1];
                    i += 2;
                    switch (e) {
                    case 'n': value += '\n'; break;
                    case 't': value += '\t'; break;
                    case 'r': value += '\r'; break;
                    case 'u': {
                        unsigned code = 0;
                        for (int k = 0; k < 4 && i < src.size() && std::isxdigit(static_cast<unsigned char>(src[i]));
                             ++k, ++i)
                            code = code * 16 + unsigned(std::stoi(std::string(1, src[i]), nullptr, 16));
                        appendUtf8(value, code);
                        break;
                    }
                    case '\n': break;  // a continued line
                    default: value += e;
                    }
                } else {
                    value += src[i++];
                }
            }
            ++i;
            tokens.push_back({Token::text, std::move(value)});
        } else if (isWordChar(c)) {
            std::size_t end = i;
            while (end < src.size() && isWordChar(src[end])) ++end;
            std::string word(src.substr(i, end - i));
            i = end;
            // C++ raw string: R"delim( ... )delim"
            if (!word.empty() && word.back() == 'R' && i < src.size() && src[i] == '"') {
                const std::size_t open = src.find('(', i);
                const std::string close = ")" + std::string(src.substr(i + 1, open - i - 1)) + "\"";
                const std::size_t stop = src.find(close, open);
                tokens.push_back({Token::text, std::string(src.substr(open + 1, stop - open - 1))});
                i = stop + close.size();
                continue;
            }
            tokens.push_back({Token::word, std::move(word)});
        } else {
            tokens.push_back({Token::punct, std::string(1, c)});
            ++i;
        }
    }
    return tokens;
}

// The first arguments of the tr()/qsTr()/trTableTitle() calls in a source: a literal text
// is one literal, or several joined by "+" (QML) or written side by side
// (C++); any other argument is a run-time text, kept as its tokens.
// A declaration of tr itself ("tr(const QString& text") is no call.
struct TrCalls {
    std::vector<std::string> literals;
    std::vector<std::string> expressions;
};

TrCalls trCalls(std::string_view source) {
    const std::vector<Token> t = lex(source);
    TrCalls calls;
    for (std::size_t i = 0; i + 2 < t.size(); ++i) {
        if (t[i].kind != Token::word || (t[i].value != "tr" && t[i].value != "qsTr" && t[i].value != "trTableTitle"))
            continue;
        if (t[i + 1].kind != Token::punct || t[i + 1].value != "(") continue;
        // The first argument: up to a "," or ")" outside brackets.
        std::size_t end = i + 2;
        for (int depth = 0; end < t.size(); ++end) {
            const Token& token = t[end];
            if (token.kind != Token::punct) continue;
            if (depth == 0 && (token.value == "," || token.value == ")")) break;
            if (token.value == "(" || token.value == "[" || token.value == "{") ++depth;
            if (token.value == ")" || token.value == "]" || token.value == "}") --depth;
        }
        std::string key, expression;
        bool literal = true, declaration = false;
        for (std::size_t j = i + 2; j < end; ++j) {
            const bool joiner = t[j].kind == Token::punct && t[j].value == "+" && t[j - 1].kind == Token::text &&
                                j + 1 < end && t[j + 1].kind == Token::text;
            literal = literal && (t[j].kind == Token::text ? true : joiner);
            declaration = declaration || (t[j].kind == Token::word && t[j - 1].kind == Token::word);
            if (t[j].kind == Token::text) key += t[j].value;
            expression += t[j].kind == Token::text ? nlohmann::json(t[j].value).dump() : t[j].value;
        }
        if (declaration || end == i + 2) continue;
        if (literal) calls.literals.push_back(key);
        else calls.expressions.push_back(expression);
    }
    return calls;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The application's C++ and QML files, in a stable order for the written list.
std::vector<fs::path> sourceFiles() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(kSourceDir / "app")) {
        const auto ext = entry.path().extension();
        if (entry.is_regular_file() && (ext == ".qml" || ext == ".cpp" || ext == ".h")) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

void addSourceKeys(KeyList& keys) {
    for (const auto& file : sourceFiles())
        for (const auto& key : trCalls(readFile(file)).literals) keys.add(key);
}

// The run-time texts that reach tr() in the sources, each collected below
// from where it comes: the descriptor (the form's heading, description and
// run button; the form model's slot and option texts) and the outcome (the
// results view's summary, findings, metric labels, table title, headers).
const std::set<std::string> kCollectedRuntimeTexts = {
    "Controller.tagline", "Controller.description", "Controller.runLabel", "text",
    "results.summary", "card.title", "card.detail", "tile.label", "results.tableTitle", "cell.display",
    "header",  // the column headers as the accessible table reads them
    "Controller.summary",          // the outcome announced to screen readers
    "outcome_->tables[t].title",  // the table switch
    // The severity of a chip and of a finding read aloud.
    "severityName(count.severity)", "severity.charAt(0).toUpperCase()+severity.slice(1)",
};

// ---- texts that reach tr() at run time ---------------------------------

// What the form translates of the descriptor: not the title, which is the
// product's name, nor the results label of the results page's header.
void addDescriptorKeys(const ToolSpec& spec, KeyList& keys) {
    keys.add(spec.tagline);
    keys.add(spec.description);
    for (const auto& input : spec.inputs) {
        keys.add(input.label);
        keys.add(input.hint);
    }
    for (const auto& option : spec.options) {
        keys.add(option.label);
        keys.add(option.help);
        for (const auto& choice : option.choices) keys.add(choice);
    }
    keys.add(spec.runLabel);
}

// What the results view translates of an outcome. Reasons, notes and cells
// are shown as they are. A summary holds several counts and is only worth a
// key when its counts are fixed, as the sample's are.
void addOutcomeKeys(const RunOutcome& outcome, bool withSummary, KeyList& keys) {
    for (const auto& metric : outcome.metrics) keys.add(metric.label);
    if (withSummary) keys.add(numberKey(outcome.summary));
    for (const auto& finding : outcome.findings) {
        keys.add(severityName(finding.severity));
        keys.add(finding.title);
        keys.add(numberKey(finding.detail));
    }
    for (const auto& table : outcome.tables) {
        keys.add(table.title);
        keys.addOptional("table|" + table.title);
        for (const auto& header : table.headers) keys.add(header);
    }
}

// One row for each way a row can leave the clean list, so every finding
// and every table appears.
constexpr char kEveryFindingCsv[] =
    "name,email\n"
    "Ann,ann@example.org\n"
    "Bad,bad address@example.org\n"
    "Temp,temp@mailinator.com\n"
    "Typo,typo@gmial.com\n"
    "Team,info@example.org\n"
    "Ann again,ANN@example.org\n"
    "Nobody,\n";

InputMap listInput(std::string_view csv, const std::string& fileName) {
    return {{"list", std::make_shared<const ParsedTable>(readTable(csv, fileName))}};
}

OptionValues optionsFor(const std::string& typos, const std::string& roles) {
    return {{"email", "email"}, {"name", "name"}, {"typos", typos}, {"roles", roles}};
}

const ToolSpec& tool() { return cleaningTool(); }

RunOutcome runSample() {
    // The options the form starts with, and the columns the pick finds.
    OptionValues options;
    for (const auto& option : tool().options) options[option.key] = option.defaultValue;
    options["email"] = "email";
    options["name"] = "name";
    return tool().run(listInput(tool().inputs.at(0).sampleCsv, "sample-list.csv"), options);
}

std::vector<RunOutcome> everyFindingRuns() {
    std::vector<RunOutcome> runs;
    for (const auto& typos : tool().options.at(2).choices)
        for (const auto& roles : tool().options.at(3).choices)
            runs.push_back(tool().run(listInput(kEveryFindingCsv, "list.csv"), optionsFor(typos, roles)));
    return runs;
}

const KeyList& collectedKeys() {
    static const KeyList keys = [] {
        KeyList k;
        addSourceKeys(k);
        addDescriptorKeys(tool(), k);
        for (const auto& outcome : everyFindingRuns()) addOutcomeKeys(outcome, false, k);
        addOutcomeKeys(runSample(), true, k);
        return k;
    }();
    return keys;
}

// "{v}" and the like, in order of appearance.
std::vector<std::string> markers(std::string_view text) {
    std::vector<std::string> out;
    for (std::size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
        const std::size_t close = text.find('}', open);
        if (close == std::string_view::npos) break;
        out.emplace_back(text.substr(open, close - open + 1));
    }
    return out;
}

// What a translation must carry over unchanged: the counts written into a
// key (the sample's summary), e-mail parts and domains, brand names and
// file formats, sorted.
std::vector<std::string> verbatimParts(const std::string& text) {
    static const std::regex pattern(R"([0-9]+|[A-Za-z0-9._+-]*@|\b[a-z0-9-]+\.[a-z]{2,3}\b|\b[A-Z]{3,}\b|Gmail)");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
        out.push_back(it->str());
    std::sort(out.begin(), out.end());
    return out;
}

// ---- the collector itself ----------------------------------------------

TEST(TranslationKeys, TrCallsAreFound) {
    const struct {
        const char* source;
        std::vector<std::string> literals;
        std::vector<std::string> expressions;
    } cases[] = {
        {R"(text: Translator.tr("Search rows"))", {"Search rows"}, {}},
        {R"(ToolTip.text: Translator.tr('Language'))", {"Language"}, {}},
        {R"(Translator.tr("Add your file.\nTry \"Sample\"."))", {"Add your file.\nTry \"Sample\"."}, {}},
        {R"(Translator.tr("Version {v} is ready.",
                 { v: notice.version, cur: Updates.appVersion }))",
         {"Version {v} is ready."}, {}},
        {R"(Translator.tr("Two " + "parts"))", {"Two parts"}, {}},
        {R"(label: qsTr("Old style") + tr("\u00e9t\u00e9"))", {"Old style", "\xC3\xA9t\xC3\xA9"}, {}},
        {"entries << q(tr(\"Side \"\n \"by side\"));", {"Side by side"}, {}},
        // Run-time texts, as their tokens.
        {R"(Translator.tr(card.title); Translator.tr("Hi " + name); tr(f(a, b)))", {},
         {"card.title", "\"Hi \"+name", "f(a,b)"}},
        // Not a call of tr, a declaration of it, or commented out.
        {R"(s.substr(1); str("x"); QString tr(const QString& text) const;)", {}, {}},
        {R"(// Translator.tr("commented out")
            /* tr("also out") */ Translator.tr("kept"))",
         {"kept"}, {}},
    };
    for (const auto& c : cases) {
        const TrCalls calls = trCalls(c.source);
        EXPECT_EQ(calls.literals, c.literals) << c.source;
        EXPECT_EQ(calls.expressions, c.expressions) << c.source;
    }
}

// A new tr(someText) in the screens needs its texts collected here, or
// the files would pass while the screen shows English.
TEST(TranslationKeys, EveryRunTimeTextAtATrCallIsCollected) {
    std::vector<std::string> unknown;
    std::set<std::string> seen;
    for (const auto& file : sourceFiles()) {
        for (const auto& expression : trCalls(readFile(file)).expressions) {
            seen.insert(expression);
            if (!kCollectedRuntimeTexts.count(expression))
                unknown.push_back(fs::relative(file, kSourceDir).string() + ": tr(" + expression + ")");
        }
    }
    EXPECT_TRUE(unknown.empty()) << "texts passed to tr that the key list does not collect:\n"
                                 << nlohmann::json(unknown).dump(2);
    // And one that is gone leaves a stale entry above.
    for (const auto& expression : kCollectedRuntimeTexts)
        EXPECT_TRUE(seen.count(expression)) << "no tr(" << expression << ") in the sources any more";
}

TEST(TranslationKeys, VerbatimPartsOfAText) {
    EXPECT_EQ(verbatimParts("{n} of 14 rows: 6 removed, 1 empty"), (std::vector<std::string>{"1", "14", "6"}));
    EXPECT_EQ(verbatimParts("such as info@ or sales@ (gmial.com) in Gmail, CSV or XLSX. Try it."),
              (std::vector<std::string>{"CSV", "Gmail", "XLSX", "gmial.com", "info@", "sales@"}));
}

TEST(TranslationKeys, FixtureRaisesEveryFindingInEveryMode) {
    const auto runs = everyFindingRuns();
    ASSERT_EQ(runs.size(), 4u);
    for (const auto& outcome : runs) {
        EXPECT_EQ(outcome.findings.size(), 6u) << outcome.summary;
        EXPECT_GE(outcome.tables.size(), 2u);
    }
    // Fix mode lists the corrections in a table of their own.
    EXPECT_EQ(runs.front().tables.size(), 3u);
}

TEST(TranslationKeys, CollectedFromSourcesDescriptorAndOutcomes) {
    const KeyList& keys = collectedKeys();
    // One of each kind: literals at QML calls, descriptor texts, a counted
    // finding, a table title and a column header of the fix-mode table.
    for (const char* key : {"Search rows", "Choose CSV or XLSX", "Role addresses (info@, sales@)", "Keep them",
                            "{n} addresses are malformed and would bounce.", "Typos corrected", "Corrected"})
        EXPECT_TRUE(keys.contains(key)) << key;
    const std::string sampleSummary = numberKey(runSample().summary);
    EXPECT_EQ(sampleSummary.rfind("{n} of 14 rows", 0), 0u) << sampleSummary;
    EXPECT_TRUE(keys.contains(sampleSummary));
    // Error sentences and the table cells are shown untranslated.
    EXPECT_FALSE(keys.contains("Choose the email column."));
    EXPECT_FALSE(keys.contains("No email"));
    EXPECT_FALSE(keys.contains("Tarnwick"));

    if (const char* out = std::getenv("TARNWICK_L10N_KEYS_OUT"); out && *out) {
        std::ofstream file(out, std::ios::binary);
        file << nlohmann::json(keys.keys()).dump(2) << '\n';
        ASSERT_TRUE(file.good()) << out;
        std::cout << "wrote " << keys.keys().size() << " keys to " << out << '\n';
    }
}

// ---- the files ---------------------------------------------------------

class TranslationFile : public testing::TestWithParam<std::string> {};

TEST_P(TranslationFile, IsCompleteAndConsistent) {
    const std::string code = GetParam();
    const fs::path path = kSourceDir / translationAssetPath(code);
    ASSERT_TRUE(fs::exists(path)) << path;
    const std::string text = readFile(path);
    ASSERT_TRUE(isValidUtf8(text)) << path;

    // A repeated member would silently replace the first one.
    std::vector<std::string> repeated;
    std::set<std::string> members;
    const auto parsed = nlohmann::json::parse(
        text,
        [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& value) {
            if (event == nlohmann::json::parse_event_t::key && depth == 1 &&
                !members.insert(value.get<std::string>()).second)
                repeated.push_back(value.get<std::string>());
            return true;
        },
        /*allow_exceptions=*/false);
    ASSERT_TRUE(parsed.is_object()) << path << " is not one JSON object";
    EXPECT_TRUE(repeated.empty()) << "repeated: " << nlohmann::json(repeated).dump();

    const KeyList& keys = collectedKeys();
    // Arabic and Urdu write their own comma, semicolon and question mark.
    const bool rightToLeft = languageFor(code).rightToLeft;
    std::vector<std::string> unknown, badValue, badMarkers, badVerbatim, latinPunctuation;
    for (const auto& [key, value] : parsed.items()) {
        if (!keys.contains(key)) unknown.push_back(key);
        if (!value.is_string() || value.get_ref<const std::string&>().empty()) {
            badValue.push_back(key);
            continue;
        }
        const std::string& translated = value.get_ref<const std::string&>();
        // Every marker kept, none invented, and a two-line text stays two lines.
        auto want = markers(key), got = markers(translated);
        std::sort(want.begin(), want.end());
        want.erase(std::unique(want.begin(), want.end()), want.end());
        std::sort(got.begin(), got.end());
        got.erase(std::unique(got.begin(), got.end()), got.end());
        if (want != got || std::count(key.begin(), key.end(), '\n') != std::count(translated.begin(), translated.end(), '\n'))
            badMarkers.push_back(key + " => " + translated);
        if (verbatimParts(key) != verbatimParts(translated)) badVerbatim.push_back(key + " => " + translated);
        if (rightToLeft && translated.find_first_of(",;?") != std::string::npos) latinPunctuation.push_back(translated);
    }
    EXPECT_TRUE(unknown.empty()) << "keys the application never asks for: " << nlohmann::json(unknown).dump(2);
    EXPECT_TRUE(badValue.empty()) << "empty or not text: " << nlohmann::json(badValue).dump(2);
    EXPECT_TRUE(badMarkers.empty()) << "placeholders or line breaks differ: " << nlohmann::json(badMarkers).dump(2);
    EXPECT_TRUE(latinPunctuation.empty()) << "use \u060C \u061B \u061F: " << nlohmann::json(latinPunctuation).dump(2);
    EXPECT_TRUE(badVerbatim.empty()) << "numbers, addresses or names not kept as written: "
                                     << nlohmann::json(badVerbatim).dump(2);

    std::vector<std::string> missing;
    for (const auto& key : keys.keys()) {
        const auto found = parsed.find(key);
        if (found == parsed.end() || !found->is_string() || found->get_ref<const std::string&>().empty())
            missing.push_back(key);
    }
    const std::size_t total = keys.keys().size();
    const std::size_t covered = total - missing.size();
    char percent[16];
    std::snprintf(percent, sizeof percent, "%.1f", total ? 100.0 * double(covered) / double(total) : 100.0);
    std::cout << "coverage " << code << ": " << covered << "/" << total << " (" << percent << "%)\n";
    RecordProperty("coverage", percent);
    EXPECT_TRUE(missing.empty()) << code << " lacks " << missing.size()
                                 << " texts: " << nlohmann::json(missing).dump(2);
}

INSTANTIATE_TEST_SUITE_P(Languages, TranslationFile, testing::ValuesIn(kTranslatedLanguages),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

// The files as the application reads them: through the asset path, with a
// real count put back in place of "{n}".
class SourceTreeAssets final : public PlatformServices {
public:
    void pickFileToOpen(const std::vector<std::string>&, PickDone done) override { done(nullptr); }
    void saveFileAs(const std::string&, std::string, SaveDone done) override { done(std::nullopt, nullptr); }
    void openExternal(const std::string&) override {}
    std::unique_ptr<SettingsStore> settingsStore() override { return nullptr; }
    void fetchText(const std::string&, FetchDone done) override { done(std::nullopt); }
    void loadAssetText(const std::string& path, AssetDone done) override {
        const fs::path file = kSourceDir / path;
        if (!fs::exists(file)) return done(std::nullopt);
        done(readFile(file));
    }
    std::vector<std::string> preferredLocales() override { return {}; }
};

TEST(TranslationLookup, CountedTextsComeBackTranslatedWithTheirCount) {
    SourceTreeAssets assets;
    Translator translator;
    translator.setServices(&assets);
    translator.applyLanguage("ja");
    ASSERT_EQ(translator.currentLanguage(), "ja");
    ASSERT_FALSE(translator.translations().empty()) << "ja.json did not load";

    // Three malformed rows: the detail reads "3 addresses are malformed ...".
    const RunOutcome outcome = tool().run(
        listInput("email\na b@x.org\nc d@x.org\ne f@x.org\nok@x.org\n", "list.csv"), optionsFor("Fix them", "Flag them"));
    ASSERT_FALSE(outcome.findings.empty());
    const Finding& invalid = outcome.findings.front();
    ASSERT_EQ(invalid.detail.rfind("3 ", 0), 0u) << invalid.detail;
    const std::string& translated = translator.translations().at(numberKey(invalid.detail));
    std::string expected = translated;
    expected.replace(expected.find("{n}"), 3, "3");
    EXPECT_EQ(translator.translate(invalid.detail), expected);
    EXPECT_NE(translator.translate(invalid.detail), invalid.detail);

    // The sample's summary: only its first count becomes "{n}".
    const std::string summary = runSample().summary;
    const std::string shown = translator.translate(summary);
    EXPECT_NE(shown, summary);
    EXPECT_NE(shown.find('8'), std::string::npos) << shown;
    EXPECT_EQ(shown.find("{n}"), std::string::npos) << shown;
}

}  // namespace
}  // namespace tarnwick
