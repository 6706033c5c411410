import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tarnwick

// A drop-down list with the outlined look of the theme's fields; every entry
// on one line, cut with an ellipsis. The popup sits outside the mirrored
// tree, so its entries follow the interface's direction themselves.
// For screen readers the list is named by its label and the entry shown;
// pressing it opens the entries, and pressing an entry chooses it.
ComboBox {
    id: box

    // What the list chooses, e.g. "Domain typos".
    property string label

    implicitHeight: 48
    Accessible.name: displayText === "" ? label : label + ": " + displayText
    Accessible.onPressAction: popup.visible ? popup.close() : popup.open()

    // The arrow keys move through the open list while the box keeps the
    // focus: screen readers are told of each entry, and of the box again,
    // with its new value, when the list closes.
    function tellHighlighted() {
        const entries = popup.contentItem as ListView
        if (popup.visible && entries) AccessibleFocus.moveTo(entries.itemAtIndex(highlightedIndex))
    }
    onHighlightedIndexChanged: tellHighlighted()
    topInset: 0
    bottomInset: 0

    Keys.onReturnPressed: (event) => {
        // With Ctrl (or any modifier) the key is left to the window's shortcuts.
        event.accepted = event.modifiers === Qt.NoModifier && !popup.visible
        if (event.accepted) popup.open()
    }

    contentItem: Label {
        Accessible.ignored: true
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

    // The list of entries, in the theme's colours from its background to
    // its scroll bar: the style would take them from its own palette, which
    // does not follow our dark theme into the overlay.
    popup: Popup {
        y: box.height
        width: box.width
        height: Math.min(implicitHeight, box.Window.height - topMargin - bottomMargin)
        topMargin: 8
        bottomMargin: 8
        topPadding: 4
        bottomPadding: 4
        leftPadding: 0
        rightPadding: 0

        enter: Transition {
            NumberAnimation { property: "opacity"; from: 0.0; to: 1.0; duration: 120 }
        }
        exit: Transition {
            NumberAnimation { property: "opacity"; from: 1.0; to: 0.0; duration: 90 }
        }

        contentItem: PopupList {
            model: box.delegateModel
            currentIndex: box.highlightedIndex
        }
        onOpened: box.tellHighlighted()
        onClosed: if (box.activeFocus) AccessibleFocus.moveTo(box)

        background: Rectangle {
            radius: 4
            color: Theme.surface
            border.width: 1
            border.color: Theme.outlineVariant
        }
    }

    // A delegate reaches the view it belongs to by id; qmllint 6.4 cannot
    // tell that such ids are in scope there.
    // qmllint disable unqualified
    delegate: ItemDelegate {
        id: entry

        required property string modelData
        required property int index

        width: ListView.view ? ListView.view.width : implicitWidth
        // Hidden with the closed list, not only inside it: an entry that
        // leaves its list while the interface is torn down would otherwise
        // turn visible on its own for a moment, and a screen reader that read
        // it asks the half-destroyed entry about itself.
        visible: box.popup !== null && box.popup.visible
        highlighted: box.highlightedIndex === index
        LayoutMirroring.enabled: Translator.rightToLeft
        LayoutMirroring.childrenInherit: true
        Accessible.name: modelData
        Accessible.focusable: true
        Accessible.focused: entry.highlighted && box.popup.visible
        Accessible.selectable: true
        Accessible.selected: box.currentIndex === index
        Accessible.onPressAction: entry.clicked()

        contentItem: Label {
            Accessible.ignored: true
            text: entry.modelData
            font.weight: box.currentIndex === entry.index ? Font.DemiBold : Font.Normal
            color: entry.highlighted ? Theme.onSecondaryContainer : Theme.onSurface
            elide: Text.ElideRight
            maximumLineCount: 1
            verticalAlignment: Text.AlignVCenter
            // The entry is mirrored in right-to-left text, which turns this
            // into the right edge.
            horizontalAlignment: Text.AlignLeft
        }
        background: Rectangle {
            implicitHeight: 48
            color: entry.highlighted ? Theme.secondaryContainer
                 : entry.hovered ? Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.06)
                 : "transparent"
        }
    }
    // qmllint enable unqualified

    FocusRing { control: box; controlRadius: Theme.fieldRadius }
}
