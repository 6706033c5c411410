#include "json_writer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "core/text.h"

namespace tarnwick {
namespace {

using cli::JsonWriter;
using Json = nlohmann::ordered_json;

// The document the JSON library writes for the same value: the output the
// command line gave before it wrote its JSON itself.
std::string libraryDump(const Json& value) {
    return value.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string writtenString(std::string_view text) {
    std::ostringstream out;
    JsonWriter json(out);
    json.value(text);
    json.finish();
    return out.str();
}

// The text as the second entry of an array, where strings take another path.
std::string writtenInArray(std::string_view text) {
    std::ostringstream out;
    JsonWriter json(out);
    json.beginArray();
    json.value("x");
    json.value(text);
    json.endArray();
    json.finish();
    return out.str();
}

// Every byte and pair of bytes, and three- and four-byte sequences broken or
// cut off at each place: the writer must give valid JSON, byte for byte what
// the library's replacing writer gives, and the text itself wherever it was
// valid UTF-8.
TEST(JsonWriter, HostileStringsGiveValidJson) {
    std::vector<std::string> texts;
    for (int a = 0; a < 256; ++a) {
        texts.push_back(std::string(1, char(a)));
        for (int b = 0; b < 256; ++b) texts.push_back({char(a), char(b)});
    }
    const std::vector<int> leads = {0xC2, 0xDF, 0xE0, 0xE1, 0xED, 0xEF, 0xF0, 0xF1, 0xF4, 0xF5};
    const std::vector<int> follows = {0x00, 0x22, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF};
    for (int lead : leads) {
        for (int b : follows) {
            for (int c : follows) {
                texts.push_back({char(lead), char(b), char(c)});
                texts.push_back({'x', char(lead), char(b), char(c), char(0x80), '"'});
            }
        }
    }
    // Each kind of byte at each place of longer texts, where the writer
    // looks at 16, 8 or 4 bytes at a time.
    for (const std::string& special : {std::string(1, '\0'), std::string("\x1F"), std::string("\""), std::string("\\"),
                                      std::string("\x7F"), std::string("\x80"), std::string("\xC3\xA9"),
                                      std::string("\xE2\x82"), std::string("\xFF")}) {
        for (const std::size_t length : {3, 6, 11, 17, 40}) {
            for (std::size_t at = 0; at <= length; ++at) {
                std::string text(length, 'a');
                text.insert(at, special);
                texts.push_back(text);
                // A valid two-byte character elsewhere in the same text.
                texts.push_back(text + "\xC3\xA9");
            }
        }
    }
    texts.push_back(std::string("null\0inside", 11));
    texts.push_back("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \\ \" / \x7F \t\n\r\b\f");
    texts.push_back(std::string(100'000, '\x1F') + "\xE2\x82");

    for (const std::string& text : texts) {
        const std::string written = writtenString(text);
        ASSERT_EQ(written, libraryDump(Json(text))) << testing::PrintToString(text);
        Json parsed;
        ASSERT_NO_THROW(parsed = Json::parse(written)) << testing::PrintToString(text);
        if (isValidUtf8(text)) {
            EXPECT_EQ(parsed.get<std::string>(), text);
        }
        ASSERT_EQ(writtenInArray(text), libraryDump(Json::array({"x", Json(text)}))) << testing::PrintToString(text);
    }
}

TEST(JsonWriter, LayoutOfNestedObjectsAndArrays) {
    std::ostringstream out;
    {
        JsonWriter json(out);
        json.beginObject();
        json.key("empty object");
        json.beginObject();
        json.endObject();
        json.key("empty array");
        json.beginArray();
        json.endArray();
        json.key("rows");
        json.beginArray();
        json.beginObject();
        json.key("rowNumber");
        json.value(std::uint64_t{2});
        json.key("values");
        json.beginArray();
        json.value("a");
        json.value("");
        json.beginArray();
        json.endArray();
        json.endArray();
        json.endObject();
        json.beginArray();
        json.beginArray();
        json.null();
        json.endArray();
        json.endArray();
        json.endArray();
        json.keyText("\"odd\nkey\"");
        json.value(std::uint64_t{18'446'744'073'709'551'615ULL});
        json.endObject();
        json.finish();
    }
    const Json expected = {
        {"empty object", Json::object()},
        {"empty array", Json::array()},
        {"rows", Json::array({Json{{"rowNumber", 2}, {"values", Json::array({"a", "", Json::array()})}},
                              Json::array({Json::array({nullptr})})})},
        {"\"odd\nkey\"", 18'446'744'073'709'551'615ULL},
    };
    EXPECT_EQ(out.str(), libraryDump(expected));
}

TEST(JsonWriter, DocumentsLargerThanTheBufferArriveWhole) {
    const std::string cell(1000, 'x');
    std::ostringstream out;
    Json expected = Json::array();
    {
        JsonWriter json(out);
        json.beginArray();
        for (int i = 0; i < 500; ++i) {
            json.value(cell);
            expected.push_back(cell);
        }
        json.value(std::string(200'000, 'y'));
        expected.push_back(std::string(200'000, 'y'));
        json.endArray();
        json.finish();
    }
    EXPECT_EQ(out.str(), libraryDump(expected));
}

}  // namespace
}  // namespace tarnwick
