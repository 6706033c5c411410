#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::cli {

// JSON written straight to a stream as it is produced, never held as a tree:
// a table of 200,000 rows costs a 64 KiB buffer. The layout is the usual
// pretty one: two spaces per level, one member or element per line, "key":
// value, and {} or [] for an empty object or array.
//
// Strings are escaped so that any bytes give valid JSON: the quote and the
// backslash, every control character (\b \t \n \f \r, the others as \u00XX),
// and each maximal ill-formed piece of UTF-8 becomes U+FFFD. Everything else,
// U+007F and all other characters included, is written as it is.
class JsonWriter {
public:
    // A member name given in the program's text, checked when the program
    // is built to need no escape, so that writing it is one copy.
    struct PlainName {
        template <std::size_t N>
        consteval PlainName(const char (&name)[N]) : text(name, N - 1) {
            for (const char c : text) {
                const auto b = static_cast<unsigned char>(c);
                if (b < 0x20 || b >= 0x80 || c == '"' || c == '\\') throw "a name to escape is given as keyText()";
            }
        }
        std::string_view text;
    };

    explicit JsonWriter(std::ostream& out);
    // A writer whose bytes are appended to `text`, continuing inside
    // `levels` open objects or arrays that already have entries: the part of
    // a document it writes is what a writer of the whole would write there.
    JsonWriter(std::string& text, std::size_t levels);
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;
    ~JsonWriter();

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    // The key of the next member of the open object.
    void key(PlainName name) {
        nextLine();
        const std::size_t n = name.text.size();
        char* const out = room(n + 4);
        out[0] = '"';
        std::memcpy(out + 1, name.text.data(), n);
        std::memcpy(out + 1 + n, "\": ", 3);
        used_ += n + 4;
        afterKey_ = true;
    }
    // The same for a name known only when running, escaped as needed.
    void keyText(std::string_view name);
    void value(std::string_view text);
    void value(const char* text) { value(std::string_view(text)); }
    void value(std::uint64_t number);
    void null();
    // Bytes that another writer wrote for this place, as they stand.
    void raw(std::string_view bytes) { put(bytes.data(), bytes.size()); }
    // Ends the document with a line feed and hands everything to the stream.
    void finish();
    // Hands on everything written so far, without ending the document: the
    // end of a part. A failure here (no memory for the text) is thrown,
    // where the destructor's own hand-over could only swallow it.
    void flushPart() { flush(); }

private:
    static constexpr std::size_t kBufferBytes = 65'536;
    static constexpr std::size_t kSlack = 128;
    static constexpr std::size_t kIndentStep = 2;
    // A comma, a line feed and the deepest indent written in one copy.
    static constexpr char kLine[] = ",\n                                                              ";
    static constexpr std::size_t kLineBytes = sizeof kLine - 1;
    static constexpr std::size_t kMostSpaces = kLineBytes - 2;

    void open(char bracket) {
        beginValue();
        put(bracket);
        filled_.push_back(0);
    }
    void close(char bracket) {
        const bool filled = filled_.back() != 0;
        filled_.pop_back();
        if (filled) closeLine();
        put(bracket);
    }
    // Starts a value: after a key nothing, in an array a new line.
    void beginValue() {
        if (afterKey_) {
            afterKey_ = false;
        } else if (!filled_.empty()) {  // else it is the document itself
            nextLine();
        }
    }
    // The comma (but before the first entry), line feed and indent of the
    // next entry of the open object or array.
    void nextLine() {
        const LineStart line = lineStart();
        filled_.back() = 1;
        if (line.width > kMostSpaces) {
            deepLine(line.start, line.width);
            return;
        }
        // The whole line start in one copy of fixed size (into the slack when
        // it is shorter); only its own length counts.
        std::memcpy(room(line.length), line.start, kLineBytes);
        used_ += line.length;
    }
    // Where the next entry's line start begins in kLine (after the comma
    // for the first entry), its indent, and its length with that indent.
    struct LineStart {
        const char* start;
        std::size_t width, length;
    };
    LineStart lineStart() const {
        const char* const start = filled_.back() == 0 ? kLine + 1 : kLine;
        const std::size_t width = filled_.size() * kIndentStep;
        return {start, width, static_cast<std::size_t>(kLine + 2 - start) + width};
    }
    void deepLine(const char* start, std::size_t width);
    // The line feed and indent before the bracket that closes it.
    void closeLine();
    void putSpaces(std::size_t width);
    void putString(std::string_view text);
    // A string that needs no escape and is valid UTF-8, quoted; false
    // (nothing counted as written) otherwise.
    bool putPlainString(std::string_view text);
    // At least `size` bytes of room, flushing first when needed; the buffer
    // is always followed by slack for word-sized copies that overshoot.
    char* room(std::size_t size) {
        if (size > kBufferBytes - used_) flush();
        return buffer_.get() + used_;
    }
    void put(const char* data, std::size_t size);
    void put(char c) {
        if (used_ == kBufferBytes) flush();
        buffer_[used_++] = c;
    }
    void flush();
    void write(const char* data, std::size_t size);

    // Invariant: used_ <= the buffer's size (the slack is never counted).
    // Exactly one of the two is set.
    std::ostream* out_ = nullptr;
    std::string* text_ = nullptr;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    // One entry per open object or array: 1 once it has an entry.
    std::vector<std::uint8_t> filled_;
    bool afterKey_ = false;
};

}  // namespace tarnwick::cli
