import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The results area. For now it shows the outcome's summary; metrics,
// findings and tables come with the results view's own work.
ScrollView {
    id: view
    objectName: "resultsView"
    contentWidth: availableWidth

    ColumnLayout {
        width: view.availableWidth
        spacing: 16

        Item { Layout.preferredHeight: 4 }

        Card {
            visible: Controller.hasOutcome
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20

            Label {
                objectName: "summaryLabel"
                anchors.fill: parent
                text: Controller.summary
                color: Theme.onSurface
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
        }
    }
}
