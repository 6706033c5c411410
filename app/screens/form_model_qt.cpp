/*
 * Turns the tool's descriptor and the controller's state into the records the input form draws,
 * and turns the form's actions back into controller calls. The flow is a loop: choosing, dropping
 * or typing reaches the controller, its notification comes back through the adapter's `changed`,
 * and refresh() works out both lists again. Edits are therefore not written into the records
 * directly. A chosen and a dropped file meet in loadInto(), which also passes refusals on as
 * messages. Without an adapter the lists stay empty and the actions do nothing.
 */
#include "screens/form_model.h"


#include <stdexcept>

#include "screens/controller_adapter.h"
#include "core/file_choice.h"
#include "core/file_path.h"
#include "core/local_file.h"
#include "core/text.h"
#include "l10n/translator.h"

namespace tarnwick {

namespace {

QString q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
QString translated(const std::string& text) { return text.empty() ? QString() : q(tr(text)); }

QString kindName(OptionKind kind) {
    switch (kind) {
    case OptionKind::column: return QStringLiteral("column");
    case OptionKind::choice: return QStringLiteral("choice");
    case OptionKind::number: return QStringLiteral("number");
    }
    // A kind without a case of its own is drawn as a plain text field.
    return QStringLiteral("text");
}


}  // namespace

FormModel::FormModel(QObject* parent)
    : QObject(parent),
      adapter_(ControllerAdapter::instance()),
      inputs_(new RecordListModel({"inputId", "label", "hint", "position", "loaded", "fileName", "rowsText"}, this)),
      options_(new RecordListModel({"key", "label", "help", "kind", "shown", "value", "entries", "entryValues",
                                    "selectedIndex", "listKey", "fieldKey"},
                                   this)) {
    if (adapter_) connect(adapter_, &ControllerAdapter::changed, this, &FormModel::refresh);
    // Both list models must exist by now, since refresh() fills them; this first call draws the
    // state that was there before any notification.
    refresh();
}

ToolController* FormModel::controller() const { return adapter_ ? &adapter_->controller() : nullptr; }

// Works out both lists in full each time and leaves it to setItems() to find what differs, so no
// caller has to say what changed.
void FormModel::refresh() {
    ToolController* c = controller();
    if (!c) return;
    const ToolSpec& spec = c->spec();

    QList<QVariantMap> inputs;
    int loaded = 0;
    for (std::size_t i = 0; i < spec.inputs.size(); ++i) {
        const InputSlot& slot = spec.inputs[i];
        const auto found = c->inputs().find(slot.id);
        const bool isLoaded = found != c->inputs().end();
        QString fileName, rowsText;
        if (isLoaded) {
            ++loaded;
            const ParsedTable& table = *found->second;
            std::string name = table.fileName;
            if (table.sheetName) name += " \u00b7 " + *table.sheetName;
            // Apart, so that a long name gives way and the count never does.
            fileName = q(name);
            rowsText = q(" \u00b7 " + std::to_string(table.rowCount()) + " rows");
        }
        inputs.append(QVariantMap{{"inputId", q(slot.id)},
                                  {"label", translated(slot.label)},
                                  {"hint", translated(slot.hint)},
                                  {"position", int(i + 1)},
                                  {"loaded", isLoaded},
                                  {"fileName", fileName},
                                  {"rowsText", rowsText}});
    }

    QList<QVariantMap> options;
    bool anyVisible = false;
    for (const OptionSpec& option : spec.options) {
        const std::string value = c->value(option.key);
        QStringList entries, entryValues;
        QString listKey;
        bool visible = true;
        if (option.kind == OptionKind::column) {
            // A column option is shown only while its source input is loaded, because its entries
            // come from that table. The other kinds are always shown.
            const auto found = c->inputs().find(option.sourceInput);
            visible = found != c->inputs().end();
            // Choosing "(none)" stores the empty string. It comes first, so it is also what the
            // fallback to entry 0 below displays.
            if (option.optional) {
                entries << QStringLiteral("(none)");
                entryValues << QString();
            }
            if (visible) {
                const ParsedTable& table = *found->second;
                for (std::size_t k = 0; k < table.columnKeys.size(); ++k) {
                    // A column with a blank header, or one beyond the end of the headers, is
                    // listed under its key, so entries and entryValues stay the same length.
                    const std::string& header = k < table.headers.size() ? table.headers[k] : std::string();
                    entries << q(header.empty() ? table.columnKeys[k] : header);
                    entryValues << q(table.columnKeys[k]);
                }
            }
            // Another file, even with the same number of columns, gets a new list.
            listKey = entryValues.join(QChar(0x1f)) + QChar(0x1e) + QString::number(visible);
        } else if (option.kind == OptionKind::choice) {
            for (const std::string& choice : option.choices) {
                entries << translated(choice);
                entryValues << q(choice);
            }
        }
        // The index counts "(none)" too: with entryValues "", "name", "city" and the value "city"
        // it is 2. Number and text options have no entries and keep -1, as does a required column
        // option whose input is not loaded.
        int selected = entryValues.indexOf(q(value));
        if (selected < 0 && !entryValues.isEmpty()) selected = 0;  // shown only; the value stays
        anyVisible = anyVisible || visible;
        options.append(QVariantMap{{"key", q(option.key)},
                                   {"label", translated(option.label)},
                                   {"help", translated(option.help)},
                                   {"kind", kindName(option.kind)},
                                   {"shown", visible},
                                   {"value", q(value)},
                                   {"entries", entries},
                                   {"entryValues", entryValues},
                                   {"selectedIndex", selected},
                                   {"listKey", listKey},
                                   {"fieldKey", loaded}});
    }

    inputs_->setItems(std::move(inputs));
    options_->setItems(std::move(options));
    // The list models announce their own row changes; `changed` covers just the two properties
    // compared here, so typing into a field does not send it.
    const bool summaryChanged = anyVisible != anyOptionVisible_ || loaded != loadedCount_;
    anyOptionVisible_ = anyVisible;
    loadedCount_ = loaded;
    if (summaryChanged) emit changed();
}

void FormModel::loadInto(const std::string& inputId, const PickedFile& file) {
    ToolController* c = controller();
    if (!c) return;
    // The message callback may run after the form is gone, so it goes through a guarded pointer.
    QPointer<FormModel> self(this);
    // Exports of this list are offered beside it.
    auto loaded = [folder = file.folder()] {
        if (PlatformServices* services = platformServices()) services->setSaveFolder(folder);
    };
    auto refused = loadChosenFile(
        *c, inputId, file,
        [self](const std::string& text) {
            if (self) emit self->message(q(text));
        },
        std::move(loaded));
    // A refusal can also come back directly as the return value; the form is still alive then, so
    // no guard is needed.
    if (refused) emit message(q(*refused));
}

void FormModel::chooseFile(const QString& inputId) {
    PlatformServices* services = platformServices();
    if (!services) return;
    QPointer<FormModel> self(this);
    // The slot's id is captured by value, since the reference passed in need not last until the
    // dialog closes.
    services->pickFileToOpen(chosenFileExtensions(), [self, id = inputId.toStdString()](
                                                         std::unique_ptr<PickedFile> file) {
        // Cancelled, or the form went away while the dialog was open.
        if (!file || !self) return;
        self->loadInto(id, *file);
    });
}

void FormModel::chooseFirstFile() {
    ToolController* c = controller();
    if (c && !c->spec().inputs.empty()) chooseFile(QString::fromStdString(c->spec().inputs.front().id));
}

// True means that the file was handed on, not that it was read: a refusal still arrives as a
// message.
bool FormModel::loadDroppedFile(const QUrl& url) {
    ToolController* c = controller();
    if (!c || c->spec().inputs.empty() || !url.isLocalFile()) return false;
    loadInto(c->spec().inputs.front().id, LocalFile(pathFromUtf8(url.toLocalFile().toStdString())));
    return true;
}

void FormModel::chooseEntry(const QString& key, int index) {
    ToolController* c = controller();
    if (!c) return;
    // Looks the index up in the records last drawn, so it means the entry the user saw. An unknown
    // key stores nothing.
    for (const QVariantMap& option : options_->items()) {
        if (option.value("key").toString() != key) continue;
        const QStringList values = option.value("entryValues").toStringList();
        // An index outside the list, such as -1, stores the empty string. Storing can notify and
        // run refresh(), which replaces the records being looped over, so the loop must end here.
        c->setOption(key.toStdString(), index >= 0 && index < values.size() ? values[index].toStdString() : "");
        return;
    }
}

void FormModel::editText(const QString& key, const QString& text) {
    if (ToolController* c = controller()) c->setOption(key.toStdString(), trim(text.toStdString()));
}

}  // namespace tarnwick
