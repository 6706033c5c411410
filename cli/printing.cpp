/*
 * Turns a parsed table, the outcome of a run or the built-in domain and role lists into output on
 * a stream, as one JSON document or as lines for a person. The JSON branches put a JsonWriter on
 * the stream, write members in a fixed order with each key directly before its value, and close
 * with finish(), which adds the last line feed and hands over what is still buffered. The small
 * helpers write one value each, so they belong right after a key or inside an open array.
 */
#include "printing.h"

#include <iomanip>
#include <ostream>

#include "cleaning/domains.h"
#include "cleaning/texts.h"
#include "json_writer.h"
#include "table_json.h"

namespace tarnwick::cli {

namespace {

// An absent text becomes null, while a present but empty one stays "", so a reader of the JSON can
// tell the two apart.
void textOrNull(JsonWriter& json, const std::optional<std::string>& text) {
    if (text) json.value(*text);
    else json.null();
}

void textArray(JsonWriter& json, const std::vector<std::string>& texts) {
    json.beginArray();
    for (const auto& text : texts) json.value(text);
    json.endArray();
}

void tableJson(JsonWriter& json, const ResultTable& t) {
    json.beginObject();
    json.key("title");
    json.value(t.title);
    json.key("headers");
    textArray(json, t.headers);
    json.key("rows");
    json.beginArray();
    for (std::size_t r = 0; r < t.rows.rows(); ++r) {
        json.beginArray();
        // Each cell is written as a JSON string, so a cell holding 42 comes out as "42".
        t.rows.forEachCell(r, [&json](std::string_view text) { json.value(text); });
        json.endArray();
    }
    json.endArray();
    json.key("rowSeverities");
    // The member is there for every table: null when there are no severities, [] when the list is
    // present but empty.
    if (t.rowSeverities) {
        json.beginArray();
        for (Severity s : *t.rowSeverities) json.value(toString(s));
        json.endArray();
    } else {
        json.null();
    }
    json.endObject();
}

}  // namespace

void printCleanJson(std::ostream& out, const ParsedTable& table, const ToolController& controller,
                    const RunOutcome& outcome) {
    // The writer buffers, so anything sent straight to `out` before finish() could land ahead of
    // JSON written earlier.
    JsonWriter json(out);
    json.beginObject();
    json.key("file");
    json.beginObject();
    json.key("fileName");
    json.value(table.fileName);
    json.key("sheetName");
    textOrNull(json, table.sheetName);
    json.key("rows");
    json.value(table.rowCount());
    json.endObject();
    json.key("options");
    json.beginObject();
    // The names are plain pointers in a loop, which key() can't check at build time, hence
    // keyText(). The same text serves as the member name and as the lookup in the controller, and
    // the order here is the order in the output.
    for (const char* option : {texts::kEmailOption, texts::kNameOption, texts::kTyposOption, texts::kRolesOption}) {
        json.keyText(option);
        json.value(controller.value(option));
    }
    json.endObject();
    json.key("metrics");
    json.beginArray();
    for (const auto& m : outcome.metrics) {
        json.beginObject();
        json.key("label");
        json.value(m.label);
        json.key("value");
        json.value(m.value);
        json.key("tone");
        json.value(toString(m.tone));
        json.endObject();
    }
    json.endArray();
    json.key("summary");
    json.value(outcome.summary);
    json.key("findings");
    json.beginArray();
    for (const auto& f : outcome.findings) {
        json.beginObject();
        json.key("severity");
        json.value(toString(f.severity));
        json.key("title");
        json.value(f.title);
        json.key("detail");
        json.value(f.detail);
        json.endObject();
    }
    json.endArray();
    json.key("tables");
    json.beginArray();
    for (const auto& t : outcome.tables) tableJson(json, t);
    json.endArray();
    json.endObject();
    json.finish();
}

void printCleanText(std::ostream& out, const ParsedTable& table, const RunOutcome& outcome,
                    const std::vector<std::string>& written) {
    out << table.fileName;
    if (table.sheetName) out << " (sheet " << *table.sheetName << ")";
    out << "\n\n";
    for (const auto& m : outcome.metrics) {
        // setw holds for the label only, so it is set again for each metric: a label of 6
        // characters gets 10 spaces, and its value starts after 18 characters.
        out << "  " << std::left << std::setw(16) << m.label << m.value << '\n';
    }
    out << '\n' << outcome.summary << '\n';
    if (!outcome.findings.empty()) {
        out << "\nFindings\n";
        for (const auto& f : outcome.findings) {
            out << "  [" << toString(f.severity) << "] " << f.title << ": " << f.detail << '\n';
        }
    }
    if (!written.empty()) {
        out << '\n';
        for (const auto& path : written) out << "Wrote " << path << '\n';
    }
}

void printInspectJson(std::ostream& out, const ParsedTable& table, const std::string& email, const std::string& name) {
    JsonWriter json(out);
    json.beginObject();
    json.key("fileName");
    json.value(table.fileName);
    json.key("sheetName");
    textOrNull(json, table.sheetName);
    json.key("headers");
    textArray(json, table.headers);
    json.key("columnKeys");
    textArray(json, table.columnKeys);
    json.key("rows");
    json.beginArray();
    // This array must stay directly inside the document's object: rowsJson() indents the blocks
    // formatted on its second thread for exactly two open levels.
    rowsJson(json, table, kRowsPerBlock);
    json.endArray();
    json.key("picked");
    json.beginObject();
    json.key("email");
    // A column that was not found is written as "" here, not null; the text form prints a
    // placeholder instead.
    json.value(email);
    json.key("name");
    json.value(name);
    json.endObject();
    json.endObject();
    json.finish();
}

void printInspectText(std::ostream& out, const ParsedTable& table, const std::string& email, const std::string& name) {
    out << "File:    " << table.fileName << '\n';
    if (table.sheetName) out << "Sheet:   " << *table.sheetName << '\n';
    out << "Rows:    " << table.rowCount() << '\n' << "Columns:\n";
    // The loop counts headers but also indexes columnKeys, so the table must hold a key for every
    // header.
    for (std::size_t c = 0; c < table.headers.size(); ++c) {
        out << "  " << std::left << std::setw(20) << table.columnKeys[c] << '"' << table.headers[c] << "\"\n";
    }
    out << "Email column: " << (email.empty() ? "(none found)" : email) << '\n';
    out << "Name column:  " << (name.empty() ? "(none)" : name) << '\n';
}

// Both forms walk the same three tables, so an entry added to one of them shows up in the JSON and
// in the text alike.
void printRules(std::ostream& out, bool json) {
    if (json) {
        JsonWriter writer(out);
        writer.beginObject();
        writer.key("typoDomains");
        writer.beginObject();
        for (const auto& [wrong, right] : kTypoDomains) {
            writer.keyText(wrong);
            writer.value(right);
        }
        writer.endObject();
        writer.key("disposableDomains");
        writer.beginArray();
        for (auto d : kDisposableDomains) writer.value(d);
        writer.endArray();
        writer.key("roleLocalParts");
        writer.beginArray();
        for (auto r : kRoleLocalParts) writer.value(r);
        writer.endArray();
        writer.endObject();
        writer.finish();
        // The document is complete after finish(); going on would append the text form to it.
        return;
    }
    out << "Misspelt domains (fixed or removed):\n";
    for (const auto& [wrong, right] : kTypoDomains) out << "  " << std::left << std::setw(14) << wrong << "-> " << right << '\n';
    out << "\nTemporary-mail domains (removed):\n";
    for (auto d : kDisposableDomains) out << "  " << d << '\n';
    out << "\nRole inboxes (flagged or kept), matched before any +tag:\n";
    for (auto r : kRoleLocalParts) out << "  " << r << '\n';
}

}  // namespace tarnwick::cli
