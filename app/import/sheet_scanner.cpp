#include "import/sheet_scanner.h"

#include <array>
#include <cstring>

#include "core/table.h"
#include "core/text.h"

namespace tarnwick {

namespace {

// Character classes of the tree parser's grammar.
enum : std::uint8_t {
    kSpace = 1,      // \t \n \r and space
    kNameChar = 2,   // letters, digits, _ : - . and every byte from 0x80
    kNameStart = 4,  // letters, _ : and every byte from 0x80
    kRewritten = 8,  // & \t \n \r: text or a value holding none reads as written
    kEndsPlainText = 16,   // what a plain cell's value text may not hold: < U+0000 and kRewritten
    kEndsPlainValue = 32,  // the same for its attribute values, and "
};

constexpr std::array<std::uint8_t, 256> makeClasses() {
    std::array<std::uint8_t, 256> classes{};
    classes['\t'] = classes['\n'] = classes['\r'] = classes[' '] = kSpace;
    classes['\t'] |= kRewritten;
    classes['\n'] |= kRewritten;
    classes['\r'] |= kRewritten;
    classes['&'] = kRewritten;
    for (const unsigned char c : {'<', '\0', '&', '\t', '\n', '\r'}) classes[c] |= kEndsPlainText | kEndsPlainValue;
    classes['"'] |= kEndsPlainValue;
    for (int c = 0; c < 256; ++c) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
        if (letter || c == '_' || c == ':') classes[c] |= kNameStart | kNameChar;
        if ((c >= '0' && c <= '9') || c == '-' || c == '.') classes[c] |= kNameChar;
    }
    return classes;
}
constexpr std::array<std::uint8_t, 256> kClasses = makeClasses();

bool isSpace(char c) { return kClasses[static_cast<unsigned char>(c)] & kSpace; }
bool isNameChar(char c) { return kClasses[static_cast<unsigned char>(c)] & kNameChar; }
bool isNameStart(char c) { return kClasses[static_cast<unsigned char>(c)] & kNameStart; }

// Most texts and attribute values of a sheet are a few bytes without a
// reference or a line end; they are copied as they stand.
bool readsAsWritten(std::string_view raw) {
    for (const char c : raw) {
        if (kClasses[static_cast<unsigned char>(c)] & kRewritten) return false;
    }
    return true;
}

// The first `c` at or after p; the text's terminating U+0000 stops the
// search, and the text holds no other. Values and texts between tags are
// mostly shorter than a library call's set-up, so they are walked byte by byte.
template <class Char>
Char* findOrEnd(Char* p, char c) {
    while (*p != c && *p != '\0') ++p;
    return p;
}

template <class Char>
Char* skipSpace(Char* p) {
    while (isSpace(*p)) ++p;
    return p;
}

template <class Char>
Char* skipName(Char* p) {
    while (isNameChar(*p)) ++p;
    return p;
}

// The first occurrence of `what` in [p, end), or nullptr.
template <class Char>
Char* find(Char* p, const char* end, std::string_view what) {
    const std::size_t at = std::string_view(p, static_cast<std::size_t>(end - p)).find(what);
    return at == std::string_view::npos ? nullptr : p + at;
}

// Whether the text at p starts with `what`; read no further than the first
// byte that differs, so never past the text's terminating U+0000.
bool startsWith(const char* p, std::string_view what) {
    for (const char c : what) {
        if (*p++ != c) return false;
    }
    return true;
}

bool isXmlDeclarationTarget(std::string_view target) {
    return target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' &&
           (target[2] | 0x20) == 'l';
}

// Text as the tree parser stores it: CR LF and a lone CR become LF.
template <class Piece>
void forEachLinePiece(std::string_view text, Piece&& piece) {
    for (;;) {
        const std::size_t cr = text.find('\r');
        if (cr == std::string_view::npos) {
            piece(text);
            return;
        }
        piece(text.substr(0, cr));
        piece(std::string_view("\n", 1));
        text.remove_prefix(cr + (cr + 1 < text.size() && text[cr + 1] == '\n' ? 2 : 1));
    }
}

// An attribute value as the tree lookups give it: tabs and line ends become
// spaces (CR LF one space), then references are decoded.
void assignAttribute(std::string_view raw, std::string& out) {
    out.clear();
    if (readsAsWritten(raw)) {
        out.append(raw);
        return;
    }
    std::string spaced;
    spaced.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
        spaced.push_back(isSpace(c) ? ' ' : c);
    }
    appendDecodedText(spaced, out);
}

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

}  // namespace

SheetScanner::SheetScanner(Items items) : items_(items) {}

void SheetScanner::add(std::string_view bytes) {
    // Declarations and U+0000 are ASCII, which the repair never changes, so
    // both are looked for in the bytes as they come.
    declarations_.add(bytes);
    if (state_ == State::malformed) return;
    if (std::memchr(bytes.data(), '\0', bytes.size()) != nullptr) {
        fail();
        return;
    }
    if (pos_ > 0) {
        // What is left unread is the start of one token.
        text_.erase(0, pos_);
        pos_ = 0;
    }
    if (!carry_.empty()) {
        // Finish the sequence cut at the end of the last piece first.
        const std::size_t head = std::min<std::size_t>(bytes.size(), 4);
        std::string joined = carry_;
        joined.append(bytes.substr(0, head));
        carry_.clear();
        const std::size_t left = appendRepairedUtf8(joined, text_, true);
        if (left > head) {
            carry_.assign(joined, joined.size() - left);
            return;
        }
        bytes.remove_prefix(head - left);
    }
    const std::size_t left = appendRepairedUtf8(bytes, text_, true);
    carry_.assign(bytes.substr(bytes.size() - left));
}

void SheetScanner::finish() {
    if (state_ != State::malformed && !carry_.empty()) {
        if (pos_ > 0) {
            text_.erase(0, pos_);
            pos_ = 0;
        }
        appendRepairedUtf8(carry_, text_, false);
        carry_.clear();
    }
    final_ = true;
}

void SheetScanner::fail() {
    state_ = State::malformed;
    text_ = std::string();
    pos_ = 0;
    carry_.clear();
}

SheetEvent SheetScanner::next() {
    for (;;) {
        switch (state_) {
            case State::start: {
                // Up to two marks: intake removes one, the tree parser another.
                if (text_.size() - pos_ < 6 && !final_) return SheetEvent::needText;
                for (int i = 0; i < 2 && text_.compare(pos_, 3, kByteOrderMark) == 0; ++i) pos_ += 3;
                state_ = State::content;
                break;
            }
            case State::content:
                switch (readToken()) {
                    case Step::done: break;
                    case Step::event: return event_;
                    case Step::needText: return SheetEvent::needText;
                    case Step::malformed: fail(); return SheetEvent::malformed;
                }
                break;
            case State::ended: return SheetEvent::end;
            case State::malformed: return SheetEvent::malformed;
        }
    }
}

SheetScanner::Step SheetScanner::readToken() {
    char* s = text_.data() + pos_;
    if (*s == '<') return readPlainItem(s) ? Step::event : readMarkup(s);
    if (*s == '\0') return final_ ? endOfText() : Step::needText;
    return readText(s);
}

SheetScanner::Step SheetScanner::endOfText() {
    // Every element closed, and exactly one of them at the top.
    if (depth() != 0 || rootElements_ != 1) return Step::malformed;
    state_ = State::ended;
    return Step::done;
}

SheetScanner::Step SheetScanner::readText(const char* s) {
    const char* const end = textEnd();
    // The text runs up to the next '<' or to the end of the text added so far.
    const char* const lt = findOrEnd(s, '<');
    // A text token ends at the '<' after it, once the character after that is
    // known: a '<' that ends the part ends it without being markup.
    const bool lastToken = lt == end || lt + 1 == end;
    if (lastToken && !final_) return Step::needText;
    if (depth() == 0) {
        // Beside the root element only white space may stand.
        for (const char* p = s; p != lt; ++p) {
            if (!isSpace(*p)) return Step::malformed;
        }
    } else if (capturing()) {
        captureText(s, lt);
    }
    if (lastToken) {
        pos_ = text_.size();
        return endOfText();
    }
    pos_ = static_cast<std::size_t>(lt - text_.data());
    return Step::done;
}

SheetScanner::Step SheetScanner::readMarkup(char* s) {
    const char c = s[1];
    if (isNameStart(c)) return readStartTag(s);
    if (c == '/') return readEndTag(s);
    if (c == '?') return readQuestion(s);
    if (c == '!') return readExclamation(s);
    if (c == '\0') return cutShort();
    return Step::malformed;
}

SheetScanner::Step SheetScanner::readStartTag(const char* s) {
    const char* const name = s + 1;
    const char* p = skipName(name);
    const std::string_view qualified(name, static_cast<std::size_t>(p - name));
    // Only a cell that will be reported needs its attributes kept.
    const std::string_view local = localName(qualified);
    const bool cell = reporting_ && place_ == Place::row && local == "c";
    if (cell) hasReference_ = hasType_ = hasStyle_ = false;
    bool closed = false;
    const char ch = *p;
    if (ch == '\0') return cutShort();
    ++p;
    if (ch == '/') {
        if (*p == '\0') return cutShort();
        if (*p != '>') return Step::malformed;
        ++p;
        closed = true;
    } else if (isSpace(ch)) {
        const Step step = readAttributes(p, closed, cell);
        if (step != Step::done) return step;
    } else if (ch != '>') {
        return Step::malformed;
    }
    pos_ = static_cast<std::size_t>(p - text_.data());
    if (depth() == 0 && ++rootElements_ > 1) return Step::malformed;
    bool event = openElement(qualified, local, false);
    if (closed) event = closeElement() || event;
    return event ? Step::event : Step::done;
}

SheetScanner::Step SheetScanner::readAttributes(const char*& p, bool& closed, bool keepCellAttributes) {
    for (;;) {
        p = skipSpace(p);
        if (isNameStart(*p)) {
            const char* const name = p;
            p = skipName(p);
            const std::string_view attribute(name, static_cast<std::size_t>(p - name));
            char ch = *p;
            if (ch == '\0') return cutShort();
            ++p;
            if (isSpace(ch)) {
                p = skipSpace(p);
                ch = *p;
                if (ch == '\0') return cutShort();
                ++p;
            }
            if (ch != '=') return Step::malformed;
            p = skipSpace(p);
            const char quote = *p;
            if (quote == '\0') return cutShort();
            if (quote != '"' && quote != '\'') return Step::malformed;
            const char* const value = ++p;
            p = findOrEnd(p, quote);
            if (*p == '\0') return cutShort();
            if (keepCellAttributes && attribute.size() == 1) {
                // The first attribute of each name counts.
                const std::string_view raw(value, static_cast<std::size_t>(p - value));
                if (attribute[0] == 'r' && !hasReference_) {
                    assignAttribute(raw, reference_);
                    hasReference_ = true;
                } else if (attribute[0] == 't' && !hasType_) {
                    assignAttribute(raw, type_);
                    hasType_ = true;
                } else if (attribute[0] == 's' && !hasStyle_) {
                    assignAttribute(raw, style_);
                    hasStyle_ = true;
                }
            }
            ++p;
            // The next attribute needs white space before it.
            if (isNameStart(*p)) return Step::malformed;
            continue;
        }
        if (*p == '/') {
            ++p;
            if (*p == '\0') return cutShort();
            if (*p != '>') return Step::malformed;
            ++p;
            closed = true;
            return Step::done;
        }
        if (*p == '>') {
            ++p;
            closed = false;
            return Step::done;
        }
        if (*p == '\0') return cutShort();
        return Step::malformed;
    }
}

SheetScanner::Step SheetScanner::readEndTag(const char* s) {
    if (depth() == 0) return Step::malformed;
    const std::string_view open = std::string_view(names_).substr(nameStarts_.back());
    const char* p = s + 2;
    std::size_t matched = 0;
    for (; isNameChar(*p); ++p, ++matched) {
        if (matched == open.size() || *p != open[matched]) return Step::malformed;
    }
    if (*p == '\0' && !final_) return Step::needText;  // the name may go on
    if (matched != open.size()) return Step::malformed;
    p = skipSpace(p);
    if (*p == '\0') return cutShort();
    if (*p != '>') return Step::malformed;
    pos_ = static_cast<std::size_t>(p + 1 - text_.data());
    return closeElement() ? Step::event : Step::done;
}

SheetScanner::Step SheetScanner::readQuestion(char* s) {
    char* const target = s + 2;
    if (*target == '\0') return cutShort();
    if (!isNameStart(*target)) return Step::malformed;
    char* p = skipName(target);
    if (*p == '\0') return cutShort();
    const std::string_view name(target, static_cast<std::size_t>(p - target));
    if (!isXmlDeclarationTarget(name)) {
        // A processing instruction: skipped.
        const char* const close = find(p, textEnd(), "?>");
        if (close == nullptr) return cutShort();
        pos_ = static_cast<std::size_t>(close + 2 - text_.data());
        return Step::done;
    }
    // A declaration stands beside the root element, never inside one.
    if (depth() != 0) return Step::malformed;
    const char ch = *p++;
    bool closed = true;
    if (ch == '?') {
        if (*p == '\0') return cutShort();
        if (*p != '>') return Step::malformed;
        ++p;
    } else if (isSpace(ch)) {
        p = skipSpace(p);
        char* const close = find(p, textEnd(), "?>");
        if (close == nullptr) return cutShort();
        // Like the tree parser, read the declaration's content as attributes
        // that end like an empty element's, its '?' turned into '/' in place.
        // The change stays when the attributes end elsewhere: the text after
        // them then holds that '/'.
        *close = '/';
        const char* q = p;
        const Step step = readAttributes(q, closed, false);
        if (step == Step::needText) *close = '?';
        if (step != Step::done) return step;
        p = const_cast<char*>(q);
    } else {
        return Step::malformed;
    }
    pos_ = static_cast<std::size_t>(p - text_.data());
    if (++xmlDeclarations_ > 1) return Step::malformed;
    // A declaration whose attributes ended in '>' stays open like an element
    // until an end tag with its name; nothing below it is read.
    if (!closed) openElement(name, name, true);
    return Step::done;
}

SheetScanner::Step SheetScanner::readExclamation(const char* s) {
    const char* p = s + 2;
    if (*p == '-') {
        ++p;
        if (*p == '\0') return cutShort();
        if (*p != '-') return Step::malformed;
        const char* const close = find(p + 1, textEnd(), "-->");
        if (close == nullptr) return cutShort();
        pos_ = static_cast<std::size_t>(close + 3 - text_.data());
        return Step::done;
    }
    if (*p == '[') {
        for (const char expected : std::string_view("CDATA[")) {
            ++p;
            if (*p == '\0') return cutShort();
            if (*p != expected) return Step::malformed;
        }
        ++p;
        const char* const close = find(p, textEnd(), "]]>");
        if (close == nullptr) return cutShort();
        if (depth() == 0) return Step::malformed;  // no text beside the root element
        if (capturing()) captureSection(p, close);
        pos_ = static_cast<std::size_t>(close + 3 - text_.data());
        return Step::done;
    }
    if (*p == '\0') return cutShort();
    return Step::malformed;
}

bool SheetScanner::readPlainItem(const char* s) {
    if (!reporting_) return false;
    if (place_ == Place::row) return s[1] == 'c' && readPlainCell(s);
    // An si standing alone would be the root, which the element by element
    // path counts.
    return place_ == Place::sheet && items_ == Items::sharedStrings && depth() > 0 && readPlainEntry(s);
}

// Nearly every cell a spreadsheet program writes has one of three shapes:
//   <c ATTRIBUTES/>   <c ATTRIBUTES></c>   <c ATTRIBUTES><v>TEXT</v></c>
// where ATTRIBUTES are some of r, t and s, each once, after one space, in
// double quotes. A cell of that shape whose values and text hold no '<' and
// nothing that reading rewrites (a reference, a tab or a line end) reads here
// in one pass, with the result the element by element path gives. Any other
// cell, including one cut off by the end of the text added so far (whose
// U+0000 matches no expected byte), goes that path from the same '<'.
// Nothing is changed before the whole cell has matched.
bool SheetScanner::readPlainCell(const char* s) {
    const char* p = s + 2;
    std::string_view values[3];  // r, t, s
    bool present[3] = {false, false, false};
    while (*p == ' ') {
        int which;
        switch (p[1]) {
            case 'r': which = 0; break;
            case 't': which = 1; break;
            case 's': which = 2; break;
            default: return false;
        }
        if (present[which] || p[2] != '=' || p[3] != '"') return false;
        const char* const value = p + 4;
        p = value;
        while (!(kClasses[static_cast<unsigned char>(*p)] & kEndsPlainValue)) ++p;
        if (*p != '"') return false;
        present[which] = true;
        values[which] = std::string_view(value, static_cast<std::size_t>(p - value));
        ++p;
    }
    if (present[1] && values[1] == "inlineStr") return false;  // its text lies in t runs
    std::string_view text;
    bool hasValue = false;
    if (p[0] == '/' && p[1] == '>') {
        p += 2;
    } else if (p[0] == '>') {
        ++p;
        if (p[0] == '<' && p[1] == 'v' && p[2] == '>') {
            const char* const value = p + 3;
            p = value;
            while (!(kClasses[static_cast<unsigned char>(*p)] & kEndsPlainText)) ++p;
            if (!startsWith(p, "</v>")) return false;
            text = std::string_view(value, static_cast<std::size_t>(p - value));
            hasValue = true;
            p += 4;
        }
        if (!startsWith(p, "</c>")) return false;
        p += 4;
    } else {
        return false;
    }

    // The cell is read before more text is added, so it can point into the
    // text itself: nothing is copied.
    cell_.reference = present[0] ? std::optional<std::string_view>(values[0]) : std::nullopt;
    cell_.type = values[1];
    cell_.style = present[2] ? std::optional<std::string_view>(values[2]) : std::nullopt;
    cell_.hasValue = hasValue;
    cell_.text = text;
    event_ = SheetEvent::cell;
    pos_ = static_cast<std::size_t>(p - text_.data());
    return true;
}

// Likewise for an entry of a shared-string table: <si><t>TEXT</t></si>.
bool SheetScanner::readPlainEntry(const char* s) {
    if (!startsWith(s, "<si><t>")) return false;
    const char* const text = s + 7;
    const char* p = text;
    while (!(kClasses[static_cast<unsigned char>(*p)] & kEndsPlainText)) ++p;
    const char* const textEnd = p;
    if (!startsWith(p, "</t></si>")) return false;
    cell_ = SheetCell{};
    cell_.text = std::string_view(text, static_cast<std::size_t>(textEnd - text));
    event_ = SheetEvent::cell;
    pos_ = static_cast<std::size_t>(p + 9 - text_.data());
    return true;
}

bool SheetScanner::openElement(std::string_view name, std::string_view local, bool declaration) {
    const std::size_t at = depth();
    nameStarts_.push_back(static_cast<std::uint32_t>(names_.size()));
    names_.append(name);
    if (declaration) {
        place_ = Place::declaration;
        return false;
    }
    switch (place_) {
        case Place::sheet:
            if (!reporting_) break;
            if (items_ == Items::sheetCells && local == "row") {
                place_ = Place::row;
                rowDepth_ = at;
            } else if (items_ == Items::sharedStrings && local == "si") {
                // An entry reads like an inline string: t runs, rPh left out.
                place_ = Place::cell;
                cellDepth_ = at;
                inlineString_ = true;
                valueSeen_ = false;
                hasReference_ = hasType_ = hasStyle_ = false;
                cellText_.clear();
            }
            break;
        case Place::row:
            if (local == "c") {
                place_ = Place::cell;
                cellDepth_ = at;
                inlineString_ = hasType_ && type_ == "inlineStr";
                valueSeen_ = false;
                cellText_.clear();
            }
            break;
        case Place::cell:
            if (inlineString_) {
                if (local == "t") {
                    place_ = Place::textRun;
                    captureDepth_ = at;
                } else if (local == "rPh") {
                    place_ = Place::phonetic;
                    phoneticDepth_ = at;
                    afterPhonetic_ = Place::cell;
                }
            } else if (local == "v" && !valueSeen_) {
                place_ = Place::value;
                captureDepth_ = at;
            }
            break;
        case Place::textRun:
            if (local == "rPh") {
                place_ = Place::phonetic;
                phoneticDepth_ = at;
                afterPhonetic_ = Place::textRun;
            }
            break;
        case Place::value:
        case Place::phonetic:
        case Place::declaration:
            break;
    }
    return false;
}

bool SheetScanner::closeElement() {
    names_.resize(nameStarts_.back());
    nameStarts_.pop_back();
    const std::size_t at = depth();
    switch (place_) {
        case Place::sheet: break;
        case Place::row:
            if (at == rowDepth_) {
                place_ = Place::sheet;
                event_ = SheetEvent::rowEnd;
                return true;
            }
            break;
        case Place::cell:
            if (at == cellDepth_) {
                place_ = items_ == Items::sharedStrings ? Place::sheet : Place::row;
                cell_.reference = hasReference_ ? std::optional<std::string_view>(reference_) : std::nullopt;
                cell_.type = hasType_ ? std::string_view(type_) : std::string_view();
                cell_.style = hasStyle_ ? std::optional<std::string_view>(style_) : std::nullopt;
                cell_.hasValue = valueSeen_;
                cell_.text = cellText_;
                event_ = SheetEvent::cell;
                return true;
            }
            break;
        case Place::value:
            if (at == captureDepth_) {
                place_ = Place::cell;
                valueSeen_ = true;
            }
            break;
        case Place::textRun:
            if (at == captureDepth_) place_ = Place::cell;
            break;
        case Place::phonetic:
            if (at == phoneticDepth_) place_ = afterPhonetic_;
            break;
        case Place::declaration:
            if (at == 0) place_ = Place::sheet;
            break;
    }
    return false;
}

void SheetScanner::captureText(const char* begin, const char* end) {
    const std::string_view raw(begin, static_cast<std::size_t>(end - begin));
    if (readsAsWritten(raw)) {
        cellText_.append(raw);
        return;
    }
    forEachLinePiece(raw, [&](std::string_view piece) { appendDecodedText(piece, cellText_); });
}

void SheetScanner::captureSection(const char* begin, const char* end) {
    const std::string_view raw(begin, static_cast<std::size_t>(end - begin));
    forEachLinePiece(raw, [&](std::string_view piece) { cellText_.append(piece); });
}

void throwIfPartBroken(SheetScanner& scanner, std::string_view label) {
    if (scanner.holdsDeclaration()) throw ImportError(kDeclarationsRefused);
    if (scanner.next() == SheetEvent::malformed) throw ImportError(invalidPartMessage(label));
}

}  // namespace tarnwick
