import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// Takes a file dropped anywhere on the page and hands it to `load`, which
// runs the same size check and loading as the file card's button. While a
// file is dragged over the window the page shows where it will go.
DropArea {
    id: area

    // Called with the dropped file's address; returns false when it is not a local file.
    property var load: function(url) { return false }

    keys: ["text/uri-list"]
    // Only a file on this computer can be loaded: a link dragged from a web
    // page is refused as it enters, so the page shows no place to drop it.
    onEntered: (drag) => {
        if (drag.hasUrls && drag.urls.length > 0 && String(drag.urls[0]).startsWith("file:"))
            drag.accept(Qt.CopyAction)
        else
            drag.accepted = false
    }
    onDropped: (drop) => {
        if (drop.hasUrls && drop.urls.length > 0 && area.load(drop.urls[0]))
            drop.accept(Qt.CopyAction)
    }

    Rectangle {
        objectName: "dropHint"
        anchors.fill: parent
        anchors.margins: 12
        visible: area.containsDrag
        radius: Theme.cardRadius
        color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.10)
        border.width: 2
        border.color: Theme.primary

        ColumnLayout {
            anchors.centerIn: parent
            spacing: 10

            Icon {
                iconName: "upload_file"
                size: 48
                color: Theme.primary
                Layout.alignment: Qt.AlignHCenter
            }
            Label {
                text: Translator.tr("Drop the file to load it")
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: Theme.primary
                Layout.alignment: Qt.AlignHCenter
            }
        }
    }
}
