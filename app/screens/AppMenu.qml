import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tarnwick

// A menu that opens below its button, at the button's start edge, and
// fits between the button and the window's edge: when its entries do not,
// it scrolls and shows its scroll bar.
Menu {
    id: menu

    // The button the menu belongs to.
    required property Item anchorItem

    // Popups live in the window's overlay, outside the themed tree, so the
    // menu takes the theme itself: dark menus in the dark theme, on the
    // card colour.
    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.background: Theme.surface
    Material.foreground: Theme.onSurface
    Material.accent: Theme.primary

    // The room between the button's lower edge and the window's: a menu
    // taller than that would be pushed up over its own button.
    readonly property real roomBelow: Overlay.overlay
        ? Overlay.overlay.height - anchorItem.mapToItem(Overlay.overlay, 0, anchorItem.height).y - margins
        : implicitHeight

    // Above every tooltip: one of another control that the pointer rests
    // on while the menu is open shows beneath the menu, never over it.
    z: 100

    margins: 8
    x: Translator.rightToLeft ? anchorItem.width - width : 0
    y: anchorItem.height
    height: Math.min(implicitHeight, roomBelow)

    // Drawn flat, like the cards: the style's shadow is an effect layer
    // that not every renderer draws, and its grey is not the theme's.
    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 48
        radius: 4
        color: Theme.surface
        border.width: 1
        border.color: Theme.outlineVariant
    }
    contentItem: PopupList {
        model: menu.contentModel
        currentIndex: menu.currentIndex
    }
}
