import QtQuick
import QtQuick.Controls
import Tarnwick

// The list inside a drop-down or a menu. It is as tall as its entries
// allow; when the popup is shorter, a scroll bar in the theme's colours
// stays on show, so the entries below the edge are never a secret.
ListView {
    id: list

    readonly property bool overflows: contentHeight > height + 1

    implicitHeight: contentHeight
    clip: true
    highlightMoveDuration: 0
    boundsBehavior: Flickable.StopAtBounds
    interactive: overflows

    ScrollBar.vertical: ScrollBar {
        id: bar
        objectName: "popupScrollBar"
        // At the end edge of the reading direction; popups do not inherit it.
        LayoutMirroring.enabled: Translator.rightToLeft
        policy: list.overflows ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        Accessible.name: Translator.tr("Scroll")
        contentItem: Rectangle {
            implicitWidth: 6
            implicitHeight: 6
            radius: 3
            color: bar.pressed ? Theme.onSurface : Theme.onSurfaceVariant
            opacity: bar.pressed || bar.hovered ? 0.9 : 0.6
        }
        background: Item {}
    }
}
