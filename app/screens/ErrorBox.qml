import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The form's error line: a box tinted with the danger colour (fill at 8 %,
// edge at 40 %), an outlined exclamation mark and the wrapping text. Screen
// readers announce it when it appears.
Rectangle {
    id: box

    property alias text: message.text
    readonly property color danger: Theme.status.danger

    radius: 12
    color: Qt.rgba(danger.r, danger.g, danger.b, 0.08)
    border.width: 1
    border.color: Qt.rgba(danger.r, danger.g, danger.b, 0.4)
    implicitHeight: row.implicitHeight + 24

    Accessible.role: Accessible.Notification
    Accessible.name: message.text

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        Icon {
            iconName: "error"
            color: box.danger
            Layout.alignment: Qt.AlignTop
        }
        Label {
            id: message
            Accessible.ignored: true
            objectName: "errorLine"
            color: box.danger
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
        }
    }
}
