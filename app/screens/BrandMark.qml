import QtQuick
import Tarnwick

// The product's mark: the tool's icon in white on a rounded square of the
// brand colour, the same in both themes.
Rectangle {
    id: mark
    property string icon: "mark_email_read"

    implicitWidth: 40
    implicitHeight: 40
    radius: 10
    color: Theme.brand

    Image {
        anchors.centerIn: parent
        width: 24
        height: 24
        sourceSize.width: 48
        sourceSize.height: 48
        source: "icons/" + mark.icon + ".svg"
    }
}
