import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The results on a page of their own, opened from the narrow layout after
// a successful run. It observes the same controller, so it stays current.
Page {
    id: page
    objectName: "resultsPage"
    // Not shown (the header draws its own); screen readers name the page by it.
    title: Controller.resultsLabel
    // A page, not one of several tabs: Qt presents a Page as a page tab, and a
    // screen reader would then announce "page tab" where there are no tabs.
    readonly property int screenReaderRole: Accessible.Client

    background: Rectangle { color: Theme.pageBackground }

    header: ToolBar {
        height: 64
        leftPadding: 8
        background: Rectangle { color: Theme.pageBackground }

        RowLayout {
            anchors.fill: parent
            spacing: 8

            IconButton {
                objectName: "backButton"
                icon.source: Translator.rightToLeft ? "icons/arrow_forward.svg" : "icons/arrow_back.svg"
                toolTip: Translator.tr("Back")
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
