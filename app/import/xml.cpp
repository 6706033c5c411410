#include "import/xml.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "core/memory.h"
#include "core/text.h"
#include "import/table.h"

namespace tarnwick {

namespace {

// The parser's node pages. A large sheet's tree takes a few hundred megabytes
// in 32 KB pages; from the ordinary heap each 4 KB of them is a separate page
// fault, which on virtual machines cost more than the parse itself. Pages are
// carved from 32 MiB regions that ask for huge pages; a region is returned
// once every page in it has been freed, which for a tree means when the
// document goes. Sanitizer builds keep the plain heap so leaks stay visible.
#if defined(__SANITIZE_ADDRESS__)
#define TARNWICK_XML_HEAP_ONLY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARNWICK_XML_HEAP_ONLY 1
#endif
#endif

#ifndef TARNWICK_XML_HEAP_ONLY
class PageRegions {
public:
    static void* allocate(std::size_t size) { return instance().take(size); }
    static void deallocate(void* p) { instance().give(p); }

private:
    static constexpr std::size_t kRegionBytes = std::size_t{32} << 20;
    static constexpr std::size_t kHeader = 16;  // keeps the parser's 8-byte alignment and more

    struct Region {
        char* base = nullptr;
        std::size_t used = 0;
        std::size_t live = 0;
    };

    static PageRegions& instance() {
        static PageRegions regions;
        return regions;
    }

    void* take(std::size_t size) {
        if (size > kRegionBytes / 8) {
            // Rare large blocks (a huge text node's buffer) use the heap.
            char* block = static_cast<char*>(std::malloc(size + kHeader));
            if (block == nullptr) return nullptr;
            *reinterpret_cast<Region**>(block) = nullptr;
            return block + kHeader;
        }
        const std::size_t need = (size + kHeader + 15) & ~std::size_t{15};
        std::lock_guard<std::mutex> lock(mutex_);
        if (current_ == nullptr || current_->used + need > kRegionBytes) {
            void* base = mapRegion(kRegionBytes);
            if (base == nullptr) return nullptr;
            Region* region = new (std::nothrow) Region{static_cast<char*>(base), 0, 0};
            if (region == nullptr) {
                unmapRegion(base, kRegionBytes);
                return nullptr;
            }
            current_ = region;
        }
        char* block = current_->base + current_->used;
        current_->used += need;
        ++current_->live;
        *reinterpret_cast<Region**>(block) = current_;
        return block + kHeader;
    }

    void give(void* p) {
        if (p == nullptr) return;
        char* block = static_cast<char*>(p) - kHeader;
        Region* region = *reinterpret_cast<Region**>(block);
        if (region == nullptr) {
            std::free(block);
            return;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        if (--region->live != 0) return;
        if (region == current_) {
            // Kept mapped for the next tree, but its memory goes back now.
            discardRegion(region->base, region->used);
            region->used = 0;
            return;
        }
        unmapRegion(region->base, kRegionBytes);
        delete region;
    }

    std::mutex mutex_;
    Region* current_ = nullptr;
};

// The allocator is the process's for every pugixml document: only this file
// makes documents, and the first one is made after it is installed.
void usePageRegions() {
    static const bool installed = [] {
        pugi::set_memory_management_functions(&PageRegions::allocate, &PageRegions::deallocate);
        return true;
    }();
    (void)installed;
}
#else
void usePageRegions() {}
#endif

// Escapes are left undone: references are decoded when text is read, which
// keeps a reference to U+0000 from cutting a text short and leaves unknown
// ones as written. Whitespace-only text is kept because a run of a shared
// string may be a single space. Fragment mode keeps top-level text, so the
// one-root-element rule can be checked on the tree.
// Text that comes first in an element is kept as the element's value rather
// than as a node of its own (a third of a sheet's tree, one per cell); the
// text readers below take it from there.
constexpr unsigned kParseOptions = (pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration |
                                    pugi::parse_fragment | pugi::parse_embed_pcdata) &
                                   ~pugi::parse_escapes;

bool equalsIgnoringAsciiCase(const char* text, const char* lowerWord, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (c != lowerWord[i]) return false;
    }
    return true;
}

// Exclamation marks are rare in workbook parts, so they are what the scan looks for.
bool holdsDeclaration(const char* text, std::size_t size) {
    const char* p = text;
    const char* const end = text + size;
    while (p < end) {
        const char* bang = static_cast<const char*>(std::memchr(p, '!', static_cast<std::size_t>(end - p)));
        if (bang == nullptr) return false;
        const std::size_t left = static_cast<std::size_t>(end - bang);
        if (bang > text && bang[-1] == '<') {
            if (left >= 8 && equalsIgnoringAsciiCase(bang + 1, "doctype", 7)) return true;
            if (left >= 7 && equalsIgnoringAsciiCase(bang + 1, "entity", 6)) return true;
        }
        p = bang + 1;
    }
    return false;
}

bool isXmlSpace(const char* s) {
    for (; *s != '\0'; ++s) {
        if (*s != ' ' && *s != '\t' && *s != '\n' && *s != '\r') return false;
    }
    return true;
}

// What the parser lets through but a well-formed document may not hold: more
// or fewer than one root element, text or CDATA beside it, a second declaration.
bool wellFormedTopLevel(const pugi::xml_document& tree) {
    int elements = 0;
    int declarations = 0;
    for (XmlNode n = tree.first_child(); n; n = n.next_sibling()) {
        switch (n.type()) {
            case pugi::node_element: ++elements; break;
            case pugi::node_declaration: ++declarations; break;
            case pugi::node_pcdata:
                if (!isXmlSpace(n.value())) return false;
                break;
            case pugi::node_cdata: return false;
            default: break;
        }
    }
    return elements == 1 && declarations <= 1;
}

bool nameIs(const char* written, std::string_view name) {
    return std::strncmp(written, name.data(), name.size()) == 0 && written[name.size()] == '\0';
}

// Reads the character reference that starts at raw[pos] ("&#...;"); on success
// sets `code` and the position after the semicolon.
bool readCharacterReference(std::string_view raw, std::size_t pos, char32_t& code, std::size_t& after) {
    std::size_t i = pos + 2;
    const bool hex = i < raw.size() && raw[i] == 'x';
    if (hex) ++i;
    const std::size_t digitsBegin = i;
    std::uint32_t value = 0;
    bool tooLarge = false;
    for (; i < raw.size(); ++i) {
        const char c = raw[i];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else break;
        value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
        if (value > 0x10FFFF) {
            tooLarge = true;
            value = 0x110000;  // stays out of range however many digits follow
        }
    }
    if (i == digitsBegin || i >= raw.size() || raw[i] != ';') return false;
    // Code points that no XML text may hold are no reference either.
    if (tooLarge || value == 0 || (value >= 0xD800 && value <= 0xDFFF)) return false;
    code = value;
    after = i + 1;
    return true;
}

// Text and CDATA below `node` in document order, depth-first, without
// recursion. An element's own value (its leading text) comes before its
// children; the sink gets the element then.
template <class Sink>
void forEachTextNode(XmlNode node, std::string_view skip, Sink&& sink) {
    if (!node) return;
    if (node.type() == pugi::node_element && *node.value() != '\0') sink(node);
    XmlNode current = node.first_child();
    while (current) {
        const pugi::xml_node_type type = current.type();
        bool skipped = false;
        if (type == pugi::node_pcdata || type == pugi::node_cdata) {
            sink(current);
        } else if (type == pugi::node_element) {
            skipped = !skip.empty() && localName(current.name()) == skip;
            if (!skipped && *current.value() != '\0') sink(current);
        }
        if (!skipped && current.first_child()) {
            current = current.first_child();
            continue;
        }
        while (current != node && !current.next_sibling()) current = current.parent();
        if (current == node) return;
        current = current.next_sibling();
    }
}

}  // namespace

std::string invalidPartMessage(std::string_view label) {
    return "The XLSX file contains invalid " + std::string(label) + ".";
}

void DeclarationCheck::add(std::string_view text) {
    if (found_ || text.empty()) return;
    // A declaration cut between pieces starts within the last 8 bytes.
    std::string seam = tail_;
    seam.append(text.substr(0, 8));
    found_ = holdsDeclaration(seam.data(), seam.size()) || holdsDeclaration(text.data(), text.size());
    if (text.size() >= 8) {
        tail_.assign(text.substr(text.size() - 8));
    } else {
        tail_.append(text);
        if (tail_.size() > 8) tail_.erase(0, tail_.size() - 8);
    }
}

XmlDocument::XmlDocument(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;
XmlDocument::~XmlDocument() = default;

XmlDocument parsePartXml(std::string bytes, std::string_view label) {
    usePageRegions();
    auto parts = std::make_unique<XmlDocument::Parts>();
    std::string& text = parts->text;
    if (isValidUtf8(bytes)) {
        text = std::move(bytes);
    } else {
        text.reserve(bytes.size() + bytes.size() / 4);
        appendRepairedUtf8(bytes, text);
        bytes = std::string();
    }
    DeclarationCheck declarations;
    declarations.add(text);
    if (declarations.found()) throw ImportError(kDeclarationsRefused);

    const std::string invalid = invalidPartMessage(label);
    std::size_t start = 0;
    if (text.size() >= 3 && std::memcmp(text.data(), "\xEF\xBB\xBF", 3) == 0) start = 3;
    // No XML text may hold U+0000, and the parser would take one as the end.
    if (std::memchr(text.data(), '\0', text.size()) != nullptr) throw ImportError(invalid);

    // The parser is given the string's terminator too: it needs a terminated
    // buffer to see the last character of top-level text, and it only ever
    // writes a terminator there. Appending one instead could copy the whole part.
    pugi::xml_document& tree = parts->tree;
    const pugi::xml_parse_result result =
        tree.load_buffer_inplace(text.data() + start, text.size() + 1 - start, kParseOptions, pugi::encoding_utf8);
    if (!result || !wellFormedTopLevel(tree)) throw ImportError(invalid);
    return XmlDocument(std::move(parts));
}

std::vector<XmlNode> elementsNamed(XmlNode node, std::string_view name) {
    std::vector<XmlNode> found;
    walkElements(node, [&](XmlNode e) {
        if (localName(e.name()) == name) found.push_back(e);
        return Walk::descend;
    });
    return found;
}

XmlNode firstElementNamed(XmlNode node, std::string_view name) {
    XmlNode found;
    walkElements(node, [&](XmlNode e) {
        if (localName(e.name()) != name) return Walk::descend;
        found = e;
        return Walk::stop;
    });
    return found;
}

std::optional<std::string> attributeValue(XmlNode element, std::string_view name) {
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
        if (nameIs(a.name(), name)) {
            std::string value;
            appendDecodedText(a.value(), value);
            return value;
        }
    }
    return std::nullopt;
}

void appendDecodedText(std::string_view raw, std::string& out) {
    std::size_t i = 0;
    while (i < raw.size()) {
        const std::size_t amp = raw.find('&', i);
        if (amp == std::string_view::npos) {
            out.append(raw.substr(i));
            return;
        }
        out.append(raw.substr(i, amp - i));
        const std::string_view rest = raw.substr(amp + 1);
        char32_t code = 0;
        std::size_t after = 0;
        if (rest.starts_with('#') && readCharacterReference(raw, amp, code, after)) {
            appendUtf8(out, code);
            i = after;
        } else if (rest.starts_with("amp;")) {
            out.push_back('&');
            i = amp + 5;
        } else if (rest.starts_with("lt;")) {
            out.push_back('<');
            i = amp + 4;
        } else if (rest.starts_with("gt;")) {
            out.push_back('>');
            i = amp + 4;
        } else if (rest.starts_with("quot;")) {
            out.push_back('"');
            i = amp + 6;
        } else if (rest.starts_with("apos;")) {
            out.push_back('\'');
            i = amp + 6;
        } else {
            out.push_back('&');
            i = amp + 1;
        }
    }
}

void appendInnerText(XmlNode node, std::string& out, std::string_view skip) {
    // Most elements hold exactly one piece of text, kept as their value.
    if (node.type() == pugi::node_element && !node.first_child()) {
        appendDecodedText(node.value(), out);
        return;
    }
    forEachTextNode(node, skip, [&](XmlNode text) {
        if (text.type() == pugi::node_cdata) out.append(text.value());
        else appendDecodedText(text.value(), out);
    });
}

std::string innerText(XmlNode node) {
    std::string out;
    appendInnerText(node, out);
    return out;
}

bool readAttribute(XmlNode element, std::string_view name, std::string& out) {
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
        if (std::string_view(a.name()) == name) {
            out.clear();
            appendDecodedText(a.value(), out);
            return true;
        }
    }
    return false;
}

}  // namespace tarnwick
