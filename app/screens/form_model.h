#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "core/platform_services.h"
#include "screens/list_model.h"

namespace tarnwick {

class ControllerAdapter;
class ToolController;

// What the input form draws, worked out from the descriptor and the controller:
// one record per input slot and one per option, updated in place after each
// notification so that open drop-downs and typed text survive a redraw.
//
// inputs:  inputId, label, hint (translated), position (from 1), loaded,
//          fileName (with the sheet's name) and rowsText (" · 14 rows")
// options: key, label, help (translated), kind ("column", "choice", "number"
//          or "text"), shown, value, entries (what the list shows),
//          entryValues (what choosing stores), selectedIndex (-1: none),
//          listKey (changes when a column list must be made anew),
//          fieldKey (changes when a text field must take the value again)
class FormModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tarnwick::RecordListModel* inputs READ inputs CONSTANT)
    Q_PROPERTY(tarnwick::RecordListModel* options READ options CONSTANT)
    Q_PROPERTY(bool anyOptionVisible READ anyOptionVisible NOTIFY changed)
    Q_PROPERTY(int loadedCount READ loadedCount NOTIFY changed)

public:
    explicit FormModel(QObject* parent = nullptr);

    RecordListModel* inputs() const { return inputs_; }
    RecordListModel* options() const { return options_; }
    bool anyOptionVisible() const { return anyOptionVisible_; }
    int loadedCount() const { return loadedCount_; }

    // The open dialog for a slot; the size check, reading and loading follow.
    Q_INVOKABLE void chooseFile(const QString& inputId);
    // The same for the first slot (the keyboard shortcut).
    Q_INVOKABLE void chooseFirstFile();
    // A file dropped on the window goes to the first slot, by the same path
    // as a chosen one. False when the address is not a local file.
    Q_INVOKABLE bool loadDroppedFile(const QUrl& url);
    // Stores the value behind an entry of a column or choice list.
    Q_INVOKABLE void chooseEntry(const QString& key, int index);
    // Stores a typed value, white space at both ends removed.
    Q_INVOKABLE void editText(const QString& key, const QString& text);

signals:
    void changed();
    // A transient message for the bottom of the window.
    void message(const QString& text);

private:
    void refresh();
    void loadInto(const std::string& inputId, const PickedFile& file);
    ToolController* controller() const;

    QPointer<ControllerAdapter> adapter_;
    RecordListModel* inputs_;
    RecordListModel* options_;
    bool anyOptionVisible_ = false;
    int loadedCount_ = 0;
};

}  // namespace tarnwick
