import QtQuick
import QtQuick.Controls
import Tarnwick

// A transient message at the bottom of the window, for four seconds. A new
// message replaces the one on show. Screen readers announce each message as
// it appears.
Popup {
    id: bar

    property string text
    readonly property int duration: 4000

    function show(text) {
        bar.text = text
        // A message that replaces one on show appears anew, so that it is
        // announced too.
        contentItem.visible = false
        contentItem.visible = true
        open()
        timer.restart()
    }

    parent: Overlay.overlay
    width: Math.min(560, (parent ? parent.width : 600) - 32)
    x: ((parent ? parent.width : width) - width) / 2
    y: (parent ? parent.height : height) - height - 24
    padding: 0
    modal: false
    focus: false
    closePolicy: Popup.NoAutoClose

    background: Rectangle {
        radius: 8
        color: Theme.dark ? "#dde9ee" : "#22343b"
    }
    // The announcement is an item of its own: a label keeps the role Qt gives it.
    contentItem: Item {
        implicitHeight: childrenRect.height
        Accessible.role: Accessible.Notification
        Accessible.name: bar.text

        Label {
            width: parent.width
            text: bar.text
            leftPadding: 16
            rightPadding: 16
            topPadding: 14
            bottomPadding: 14
            wrapMode: Text.Wrap
            color: Theme.dark ? "#10242b" : "#eef6f9"
            horizontalAlignment: Translator.rightToLeft ? Text.AlignRight : Text.AlignLeft
            Accessible.ignored: true
        }
    }

    Timer {
        id: timer
        interval: bar.duration
        onTriggered: bar.close()
    }
}
