import QtQuick
import QtQuick.Controls
import Tarnwick

// A menu that fits the window (it scrolls when its entries do not) and
// opens below its button, at the button's start edge.
Menu {
    id: menu

    // The button the menu belongs to.
    required property Item anchorItem

    margins: 8
    x: Translator.rightToLeft ? anchorItem.width - width : 0
    y: anchorItem.height
    height: Math.min(implicitHeight, (Overlay.overlay ? Overlay.overlay.height : implicitHeight) - 16)
}
