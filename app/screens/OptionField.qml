import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// One option of the form: its label, the field that fits its kind and the
// help line. A column list is made anew when the source table's columns
// change; a text field takes the value again when the number of loaded
// inputs changes. In between, the field keeps what the user typed.
ColumnLayout {
    id: field

    required property string key
    required property string label
    required property string help
    required property string kind
    required property bool shown
    required property string value
    required property var entries
    required property var entryValues
    required property int selectedIndex
    required property string listKey
    required property int fieldKey

    // The form's model, for storing what the user chose.
    property var form

    objectName: "option_" + key
    visible: shown
    spacing: 6
    Layout.fillWidth: true

    Label {
        text: field.label
        font.pixelSize: 12
        font.weight: Font.DemiBold
        color: Theme.onSurfaceVariant
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
        Layout.fillWidth: true
    }

    // Lists: a column list is recreated with its columns, a choice list lives on.
    // A delegate reaches the view it belongs to by id; qmllint 6.4 cannot
    // tell that such ids are in scope there.
    // qmllint disable unqualified
    Repeater {
        model: field.kind === "column" ? [field.listKey] : field.kind === "choice" ? ["choice"] : []
        delegate: SelectField {
            objectName: "select_" + field.key
            model: field.entries
            currentIndex: field.selectedIndex
            label: field.label
            onActivated: (index) => field.form.chooseEntry(field.key, index)
            Layout.fillWidth: true
        }
    }
    Repeater {
        model: field.kind === "number" || field.kind === "text" ? [field.fieldKey] : []
        delegate: TextField {
            objectName: "text_" + field.key
            implicitHeight: 48
            topInset: 0
            bottomInset: 0
            leftPadding: 14
            rightPadding: 14
            topPadding: 0
            bottomPadding: 0
            verticalAlignment: TextInput.AlignVCenter
            inputMethodHints: field.kind === "number" ? Qt.ImhFormattedNumbersOnly : Qt.ImhNone
            validator: field.kind === "number" ? numberShape : null
            horizontalAlignment: Text.AlignLeft
            Accessible.name: field.label
            Component.onCompleted: text = field.value
            onTextEdited: field.form.editText(field.key, text)
            Layout.fillWidth: true

            RegularExpressionValidator {
                id: numberShape
                regularExpression: /\s*[0-9]*[.]?[0-9]*\s*/
            }
            background: Rectangle {
                radius: Theme.fieldRadius
                color: "transparent"
                border.width: parent.activeFocus ? 2 : 1
                border.color: parent.activeFocus ? Theme.primary : Theme.outline
            }
        }
    }
    // qmllint enable unqualified
    Label {
        objectName: "helpLine"
        visible: field.help !== ""
        text: field.help
        font.pixelSize: 12
        color: Theme.onSurfaceVariant
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
        Layout.fillWidth: true
    }
}
