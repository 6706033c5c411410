#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/xml.h"

namespace tarnwick {

// One cell of a worksheet as the part writes it, before it is read against
// the shared strings and the date styles.
struct SheetCell {
    std::optional<std::string_view> reference;  // the r attribute, references decoded
    std::string_view type;                      // the t attribute; empty when absent
    std::optional<std::string_view> style;      // the s attribute
    bool hasValue = false;                      // a v element lies below the cell
    std::string_view text;                      // inlineStr: its text runs joined; else the first v's text
};

// What the scanner has come to.
enum class SheetEvent {
    cell,       // a cell of the open row ended: cell() describes it
    rowEnd,     // a row ended
    needText,   // the text added so far is read; add() more or finish()
    end,        // the part ended, well-formed
    malformed,  // the part broke a rule of XML as the tree parser applies it
};

// A pull scanner over the text of a worksheet part that yields rows and cells
// without building a tree. Text is added in pieces of any size, cut anywhere;
// each next() reads up to the next row or cell. Elements are found by local
// name, as the tree lookups find them: the rows are the row elements not inside another row, a row's cells the c
// elements below it not inside another c, a cell's value the first v below
// it, an inline string's text that of the t elements below it, leaving out
// those below an rPh (phonetic guides).
//
// Well-formedness is the tree parser's, rule for rule, so that a part reads
// alike both ways: the byte-order marks, the root and declaration counts, the
// five references and character references (decoded, unknown ones left as
// written), CDATA, line ends, and where the tree parser is lenient (duplicate
// attributes, '<' in attribute values, a declaration after the root, one
// left open) the scanner is too. Malformed UTF-8 is repaired as it arrives.
//
// The shared-string table is read the same way: each si element not inside
// another si is reported as a cell whose text is that of the t elements below
// it, phonetic guides left out, as an inline string's is.
class SheetScanner {
public:
    // What the part holds, and so what is reported as a cell.
    enum class Items {
        sheetCells,     // a worksheet: the c elements of its rows
        sharedStrings,  // a shared-string table: its si elements
    };

    explicit SheetScanner(Items items = Items::sheetCells);

    // The next piece of the part's bytes.
    void add(std::string_view bytes);
    // No more bytes will come.
    void finish();
    // Reads on; see SheetEvent.
    SheetEvent next();
    // The cell of the last SheetEvent::cell; valid until the next call.
    const SheetCell& cell() const { return cell_; }
    // From now on only well-formedness is checked: no more rows or cells.
    void skipCells() { reporting_ = false; }
    // The text held document type or entity declarations (checked on every
    // byte, even after the part turned out malformed).
    bool holdsDeclaration() const { return declarations_.found(); }

private:
    // Where the scanner is in the text.
    enum class State {
        start,      // up to two byte-order marks may come first
        content,    // between tokens
        ended,      // the part ended well-formed
        malformed,  // a rule was broken: the rest is only checked for declarations
    };
    // Where the scanner is in the sheet; each place but `sheet` is left when the
    // element that entered it ends, which the depth recorded on entry tells.
    enum class Place {
        sheet,        // outside every row (or every si of a shared-string table)
        row,          // inside a row, outside its cells
        cell,         // inside a cell or si, outside the elements its text comes from
        value,        // inside the cell's first v: all text below it is the cell's
        textRun,      // inside a t of an inline string: its text joins the cell's
        phonetic,     // inside an rPh of an inline string: its text is left out
        declaration,  // inside a declaration left open like an element: not read
    };
    // How a token read ended.
    enum class Step { done, event, needText, malformed };

    Step readToken();
    // A cell (or shared-string entry) of the usual shape, read whole when
    // one is due; false, having changed nothing, for anything else.
    bool readPlainItem(const char* s);
    bool readPlainCell(const char* s);
    bool readPlainEntry(const char* s);
    Step readText(const char* s);
    Step readMarkup(char* s);
    Step readStartTag(const char* s);
    Step readAttributes(const char*& p, bool& closed, bool keepCellAttributes);
    Step readEndTag(const char* s);
    Step readQuestion(char* s);
    Step readExclamation(const char* s);
    Step endOfText();
    // The token runs into the end of the text added so far.
    Step cutShort() const { return final_ ? Step::malformed : Step::needText; }
    // Drops everything: only the declaration check goes on.
    void fail();

    // The element stack, and what entering and leaving an element means for
    // the place; both return true when that made an event.
    bool openElement(std::string_view name, std::string_view local, bool declaration);
    bool closeElement();
    bool capturing() const { return place_ == Place::value || place_ == Place::textRun; }
    void captureText(const char* begin, const char* end);
    void captureSection(const char* begin, const char* end);

    std::size_t depth() const { return nameStarts_.size(); }
    const char* textEnd() const { return text_.data() + text_.size(); }

    // The repaired text not yet read, from pos_; the std::string's terminator
    // stands at its end (the text itself holds no U+0000).
    std::string text_;
    std::size_t pos_ = 0;
    std::string carry_;  // bytes of a UTF-8 sequence cut at the end of the last piece
    DeclarationCheck declarations_;
    Items items_;
    bool final_ = false;
    State state_ = State::start;

    // Names of the open elements, one buffer for all.
    std::string names_;
    std::vector<std::uint32_t> nameStarts_;
    int rootElements_ = 0;
    int xmlDeclarations_ = 0;
    SheetEvent event_ = SheetEvent::needText;  // what the last Step::event was

    Place place_ = Place::sheet;
    Place afterPhonetic_ = Place::cell;
    std::size_t rowDepth_ = 0;
    std::size_t cellDepth_ = 0;
    std::size_t captureDepth_ = 0;
    std::size_t phoneticDepth_ = 0;
    bool reporting_ = true;
    bool inlineString_ = false;
    bool valueSeen_ = false;

    // The open cell's attributes and text, owned here because the text they
    // came from moves when pieces are added.
    std::string reference_, type_, style_, cellText_;
    bool hasReference_ = false, hasType_ = false, hasStyle_ = false;
    SheetCell cell_;
};

// For a part the scanner has read to its end, the sentence a tree would give:
// declarations anywhere come first, then a malformed part. Throws ImportError.
void throwIfPartBroken(SheetScanner& scanner, std::string_view label);

// Hands each cell and row end the scanner can read now to `onCell` and
// `onRowEnd`; returns once it needs more text, or the part ended or broke.
template <class OnCell, class OnRowEnd>
void drainScanner(SheetScanner& scanner, OnCell&& onCell, OnRowEnd&& onRowEnd) {
    for (;;) {
        switch (scanner.next()) {
            case SheetEvent::cell:
                onCell(scanner.cell());
                break;
            case SheetEvent::rowEnd:
                onRowEnd();
                break;
            case SheetEvent::needText:
            case SheetEvent::end:
            case SheetEvent::malformed:
                return;
        }
    }
}

}  // namespace tarnwick
