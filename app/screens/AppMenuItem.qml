import QtQuick
import QtQuick.Controls
import Tarnwick

// A menu entry that follows the interface's direction. Popups sit in the
// window's overlay, outside the mirrored tree, so they do not inherit it.
MenuItem {
    LayoutMirroring.enabled: Translator.rightToLeft
    LayoutMirroring.childrenInherit: true
}
