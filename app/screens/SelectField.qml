import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tarnwick

// A drop-down list with the outlined look of the theme's fields; every entry
// on one line, cut with an ellipsis. The popup sits outside the mirrored
// tree, so its entries follow the interface's direction themselves.
ComboBox {
    id: box

    implicitHeight: 48
    topInset: 0
    bottomInset: 0

    Keys.onReturnPressed: (event) => {
        // With Ctrl (or any modifier) the key is left to the window's shortcuts.
        event.accepted = event.modifiers === Qt.NoModifier && !popup.visible
        if (event.accepted) popup.open()
    }

    contentItem: Label {
        leftPadding: 14
        rightPadding: box.indicator ? box.indicator.width + 4 : 14
        text: box.displayText
        color: box.enabled ? Theme.onSurface : Theme.outline
        elide: Text.ElideRight
        maximumLineCount: 1
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignLeft
    }

    background: Rectangle {
        radius: Theme.fieldRadius
        color: box.hovered ? Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.04) : "transparent"
        border.width: box.activeFocus ? 2 : 1
        border.color: box.activeFocus ? Theme.primary : Theme.outline
    }

    // A delegate reaches the view it belongs to by id; qmllint 6.4 cannot
    // tell that such ids are in scope there.
    // qmllint disable unqualified
    delegate: ItemDelegate {
        required property string modelData
        required property int index

        width: ListView.view ? ListView.view.width : implicitWidth
        highlighted: box.highlightedIndex === index
        LayoutMirroring.enabled: Translator.rightToLeft
        LayoutMirroring.childrenInherit: true
        Accessible.name: modelData

        contentItem: Label {
            text: modelData
            font.weight: box.currentIndex === index ? Font.DemiBold : Font.Normal
            color: Theme.onSurface
            elide: Text.ElideRight
            maximumLineCount: 1
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: Translator.rightToLeft ? Text.AlignRight : Text.AlignLeft
        }
    }
    // qmllint enable unqualified
}
