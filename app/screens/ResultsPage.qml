import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The results on a page of their own, opened from the narrow layout after
// a successful run. It observes the same controller, so it stays current.
Page {
    id: page
    objectName: "resultsPage"

    background: Rectangle { color: Theme.pageBackground }

    header: ToolBar {
        height: 64
        leftPadding: 8
        background: Rectangle { color: Theme.pageBackground }

        RowLayout {
            anchors.fill: parent
            spacing: 8

            ToolButton {
                objectName: "backButton"
                icon.source: Translator.rightToLeft ? "icons/arrow_forward.svg" : "icons/arrow_back.svg"
                display: AbstractButton.IconOnly
                Accessible.name: ToolTip.text
                ToolTip.visible: hovered || visualFocus
                ToolTip.delay: 600
                ToolTip.text: Translator.tr("Back")
                onClicked: page.StackView.view.pop()
                Layout.alignment: Qt.AlignVCenter
            }
            Label {
                text: Controller.resultsLabel
                font.pixelSize: 20
                font.weight: Font.Bold
                color: Theme.onSurface
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
            }
        }
    }

    ResultsView {
        anchors.fill: parent
    }
}
