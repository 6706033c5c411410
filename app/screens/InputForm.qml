import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The input and options form. For now it shows what the controller holds
// and the run button; choosing files and options comes with the form's own
// work.
ScrollView {
    id: form
    objectName: "inputForm"

    // The run button asks the page, which starts the run and decides where
    // the results go.
    signal runRequested()

    contentWidth: availableWidth

    ColumnLayout {
        width: form.availableWidth
        spacing: 16

        Item { Layout.preferredHeight: 4 }

        Card {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20

            ColumnLayout {
                anchors.fill: parent
                spacing: 10

                Label {
                    text: Translator.tr(Controller.tagline)
                    font.pixelSize: 22
                    font.weight: Font.Bold
                    color: Theme.onSurface
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                    Layout.fillWidth: true
                }
                Label {
                    text: Translator.tr(Controller.description)
                    color: Theme.onSurfaceVariant
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                    Layout.fillWidth: true
                }
                Label {
                    objectName: "loadedLine"
                    visible: Controller.inputsReady
                    text: Controller.inputFileName("list") + " · " + Controller.inputRowCount("list")
                    color: Theme.status.success
                    horizontalAlignment: Text.AlignLeft
                    Layout.fillWidth: true
                }
                Label {
                    objectName: "errorLine"
                    visible: Controller.hasError
                    text: Controller.error
                    color: Theme.status.danger
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                    Layout.fillWidth: true
                }
                FilledButton {
                    objectName: "runButton"
                    text: Translator.tr(Controller.runLabel)
                    enabled: Controller.inputsReady && !Controller.busy
                    onClicked: form.runRequested()
                    Layout.fillWidth: true
                }
                ProgressBar {
                    visible: Controller.busy
                    indeterminate: true
                    Layout.fillWidth: true
                }
            }
        }
    }
}
