#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

namespace tarnwick {

// A node of a parsed part; an empty handle when a lookup finds nothing.
using XmlNode = pugi::xml_node;

// One parsed workbook part. The tree points into the decoded text it owns;
// both sit behind one pointer, so moving a document moves neither.
class XmlDocument {
public:
    struct Parts {
        std::string text;
        pugi::xml_document tree;
    };
    explicit XmlDocument(std::unique_ptr<Parts> parts);
    XmlDocument(XmlDocument&&) noexcept;
    XmlDocument& operator=(XmlDocument&&) noexcept;
    ~XmlDocument();

    // The document node; its one element child is the root element.
    XmlNode root() const { return parts_->tree.root(); }

private:
    std::unique_ptr<Parts> parts_;
};

inline constexpr char kDeclarationsRefused[] = "The XLSX file contains unsupported XML declarations.";
// "The XLSX file contains invalid " + label + "."
std::string invalidPartMessage(std::string_view label);

// Looks for document type and entity declarations ("<!DOCTYPE", "<!ENTITY",
// in any case) in a part's text, which may arrive in pieces cut anywhere.
// The test is on the text, not the tree: a declaration inside a comment or a
// CDATA section counts as well, and no parser ever sees one.
class DeclarationCheck {
public:
    void add(std::string_view text);
    bool found() const { return found_; }

private:
    std::string tail_;  // the last bytes so far, for a declaration cut in two
    bool found_ = false;
};

// Decodes `bytes` as UTF-8 (malformed sequences become U+FFFD), refuses
// document type and entity declarations anywhere in the text, and parses it.
// Well-formed UTF-8 is parsed in the buffer it arrived in, without a copy.
// `label` names the part in the sentence of a parse failure. Throws ImportError.
XmlDocument parsePartXml(std::string bytes, std::string_view label);

// The name after the namespace prefix ("x:row" -> "row"). Inline, and a
// plain loop: the sheet scanner asks it of every tag, and names are short.
inline std::string_view localName(std::string_view qualifiedName) {
    for (std::size_t i = 0; i < qualifiedName.size(); ++i) {
        if (qualifiedName[i] == ':') return qualifiedName.substr(i + 1);
    }
    return qualifiedName;
}

// What a walk does after visiting an element.
enum class Walk { descend, skip, stop };  // into its children / past them / end the walk

// Visits every element below `node` (not `node` itself) depth-first in document
// order; `visit(element)` returns a Walk. Iterative, so any nesting depth is safe.
template <class Visit>
void walkElements(XmlNode node, Visit&& visit) {
    if (!node) return;
    XmlNode current = node.first_child();
    while (current) {
        Walk next = Walk::skip;
        if (current.type() == pugi::node_element) {
            next = visit(current);
            if (next == Walk::stop) return;
        }
        if (next == Walk::descend && current.first_child()) {
            current = current.first_child();
            continue;
        }
        // Climb until a following sibling exists, never above `node`.
        while (current != node && !current.next_sibling()) current = current.parent();
        if (current == node) return;
        current = current.next_sibling();
    }
}

// All elements below `node` whose local name is `name` (any prefix, exact case).
std::vector<XmlNode> elementsNamed(XmlNode node, std::string_view name);
// The first of them in document order, or an empty handle.
XmlNode firstElementNamed(XmlNode node, std::string_view name);

// The value of the first attribute whose written name (prefix included) is
// `name`, references decoded; nothing when there is none.
std::optional<std::string> attributeValue(XmlNode element, std::string_view name);
// The same into `out`, whose buffer is reused; false when there is none.
bool readAttribute(XmlNode element, std::string_view name, std::string& out);

// True when the element's local name is `name` (any prefix, exact case).
inline bool hasLocalName(XmlNode element, std::string_view name) { return localName(element.name()) == name; }

// Text and CDATA below `node` in document order, joined; references in text
// are decoded, CDATA is taken as written.
std::string innerText(XmlNode node);
// The same, leaving out the text below elements whose local name is `skip`.
void appendInnerText(XmlNode node, std::string& out, std::string_view skip = {});

// Decodes the five predefined entities and character references; any other
// ampersand stays as written with what follows it.
void appendDecodedText(std::string_view raw, std::string& out);

}  // namespace tarnwick
