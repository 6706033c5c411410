import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// A vertically scrolling column with 20 pixels at the sides. Whatever takes
// the keyboard focus inside it is scrolled into view, so the whole form and
// the results can be worked with the keyboard alone.
ScrollView {
    id: pane

    default property alias columnData: column.data

    // Scrolls so that `item`, somewhere inside the column, is in view.
    function reveal(item) {
        if (!item || !pane.visible) return
        let inside = item
        while (inside && inside !== column) inside = inside.parent
        if (!inside) return
        const flick = pane.contentItem
        const top = item.mapToItem(column, 0, 0).y + column.y
        const bottom = top + item.height
        if (top < flick.contentY)
            flick.contentY = Math.max(0, top - 16)
        else if (bottom > flick.contentY + flick.height)
            flick.contentY = Math.max(0, Math.min(flick.contentHeight - flick.height, bottom - flick.height + 16))
    }

    contentWidth: availableWidth
    // Never wider than the pane: no sideways bar, for the eye or for screen readers.
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
    // The standard bar, with a name for screen readers, which can scroll
    // the pane with its actions.
    ScrollBar.vertical: ScrollBar {
        parent: pane
        x: pane.mirrored ? 0 : pane.width - width
        y: pane.topPadding
        height: pane.availableHeight
        active: pane.ScrollBar.horizontal.active
        // Shown for as long as there is more to scroll to, not only while
        // scrolling, so that nobody takes the visible part for the whole.
        policy: pane.contentHeight > pane.availableHeight ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
        Accessible.name: Translator.tr("Scroll")
    }

    ColumnLayout {
        id: column
        x: 20
        y: 20
        width: pane.availableWidth - 40
        spacing: 16
    }
    // Room under the last part as well as above the first.
    contentHeight: column.implicitHeight + 40

    Connections {
        target: pane.Window.window
        function onActiveFocusItemChanged() { pane.reveal(pane.Window.activeFocusItem) }
    }
}
