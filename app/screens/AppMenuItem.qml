import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tarnwick

// A menu entry that follows the interface's direction and that screen
// readers can press. Popups sit in the window's overlay, outside the
// mirrored tree, so they do not inherit it. Its colours come from the
// theme, the highlighted entry's too.
MenuItem {
    id: entry

    LayoutMirroring.enabled: Translator.rightToLeft
    LayoutMirroring.childrenInherit: true
    Material.foreground: highlighted ? Theme.onSecondaryContainer : Theme.onSurface
    Accessible.onPressAction: if (entry.enabled) entry.clicked()

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 48
        color: entry.highlighted ? Theme.secondaryContainer : "transparent"
    }
}
