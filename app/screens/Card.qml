import QtQuick
import QtQuick.Controls
import Tarnwick

// A surface card: no shadow, corner radius 14 and a 1-pixel border inside
// the edge in the outline-variant colour at 60 % opacity.
Pane {
    id: card
    padding: 20

    background: Rectangle {
        color: Theme.surface
        radius: Theme.cardRadius
        border.width: 1
        border.color: Qt.rgba(Theme.outlineVariant.r, Theme.outlineVariant.g, Theme.outlineVariant.b, 0.6)
    }
}
