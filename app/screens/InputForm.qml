import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The input and options form: what the tool does, one card per input slot,
// the options, the error line, the progress indicator while the controller
// is busy, the run button and the privacy note. It holds no state: every
// part is drawn from the controller (through FormModel) after each change.
Item {
    id: form
    objectName: "inputForm"

    // The run button (and its shortcut) asks the page, which starts the run
    // and decides where the results go.
    signal runRequested()
    readonly property bool canRun: Controller.inputsReady && !Controller.busy
    readonly property string openShortcut: "Ctrl+O"
    readonly property string runShortcut: "Ctrl+Enter"

    // A file dropped on the window: the same checks and loading as a chosen one.
    function loadDropped(url) { return formModel.loadDroppedFile(url) }
    function chooseFirstFile() { formModel.chooseFirstFile() }

    FormModel {
        id: formModel
        onMessage: (text) => snackbar.show(text)
    }

    Snackbar {
        id: snackbar
        objectName: "formSnackbar"
    }

    Shortcut {
        sequence: form.openShortcut
        enabled: form.visible
        onActivated: form.chooseFirstFile()
    }
    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        enabled: form.visible && form.canRun
        onActivated: form.runRequested()
    }

    // The file, the columns and the options scroll; what acts on them stays
    // put beneath, so the run button, its progress and any error are in sight
    // at every window size.
    ScrollColumn {
        id: scroll
        objectName: "formScroll"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: actionArea.top

        Label {
            objectName: "heading"
            text: Translator.tr(Controller.tagline)
            font.pixelSize: 24
            font.weight: Font.ExtraBold
            color: Theme.onSurface
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
            Accessible.role: Accessible.Heading
            Layout.fillWidth: true
        }
        Paragraph {
            objectName: "description"
            text: Translator.tr(Controller.description)
            font.pixelSize: 14
            color: Theme.onSurfaceVariant
            horizontalAlignment: Text.AlignLeft
            Layout.fillWidth: true
        }

        // A delegate reaches the view it belongs to by id; qmllint 6.4 cannot
        // tell that such ids are in scope there.
        // qmllint disable unqualified
        Repeater {
            model: formModel.inputs
            delegate: FileCard {
                shortcutText: position === 1 ? form.openShortcut : ""
                onChoose: formModel.chooseFile(inputId)
                Layout.fillWidth: true
            }
        }
        // qmllint enable unqualified
        Card {
            objectName: "optionsCard"
            visible: formModel.anyOptionVisible
            Layout.fillWidth: true

            ColumnLayout {
                anchors.fill: parent
                spacing: 16

                // qmllint disable unqualified
                Repeater {
                    model: formModel.options
                    delegate: OptionField {
                        form: formModel
                    }
                }
                // qmllint enable unqualified
            }
        }
    }

    Rectangle {
        id: actionArea
        objectName: "actionArea"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: actions.implicitHeight + 32
        color: Theme.pageBackground

        // A rule marks the edge only when the form runs on beneath it.
        Rectangle {
            objectName: "actionAreaRule"
            visible: scroll.contentHeight > scroll.height
            width: parent.width
            height: 1
            color: Theme.outlineVariant
        }

        ColumnLayout {
            id: actions
            x: 20
            y: 16
            width: parent.width - 40
            spacing: 12

            ErrorBox {
                objectName: "errorBox"
                visible: Controller.hasError
                text: Controller.error
                Layout.fillWidth: true
            }

            BusyIndicator {
                objectName: "busyIndicator"
                visible: Controller.busy
                running: Controller.busy
                Accessible.ignored: true
                Layout.alignment: Qt.AlignHCenter

                // Screen readers do not follow the spinner; they announce this
                // when it appears. (A control's own role cannot be changed.)
                Item {
                    objectName: "busyNotice"
                    anchors.fill: parent
                    Accessible.role: Accessible.Notification
                    Accessible.name: Translator.tr("Busy")
                }
            }

            FilledButton {
                objectName: "runButton"
                text: Translator.tr(Controller.runLabel)
                icon.source: "icons/play_arrow.svg"
                icon.width: 20
                icon.height: 20
                topInset: 0
                bottomInset: 0
                enabled: form.canRun
                shortcut: form.runShortcut
                // Ctrl+Return belongs to the shortcut, which checks the same state.
                Keys.onReturnPressed: (event) => { event.accepted = (event.modifiers & ~Qt.KeypadModifier) === 0; if (event.accepted && enabled) clicked() }
                Keys.onEnterPressed: (event) => { event.accepted = (event.modifiers & ~Qt.KeypadModifier) === 0; if (event.accepted && enabled) clicked() }
                onClicked: form.runRequested()
                Layout.fillWidth: true
            }

            Label {
                objectName: "privacyNote"
                text: Translator.tr("Your files are read on this device and never uploaded.")
                font.pixelSize: 12
                color: Theme.outline
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                Layout.fillWidth: true
            }
        }
    }
}
