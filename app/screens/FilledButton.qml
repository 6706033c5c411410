import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tarnwick

// The filled button of the theme: at least 48 by 48, corners of 10, label
// at weight 600. `toolTip` shows on hover and keyboard focus (it names the
// shortcut, if any).
Button {
    id: button

    // The key that presses it, if any, e.g. "Ctrl+S".
    property string shortcut
    property string toolTip: shortcut === "" ? "" : text + " (" + shortcut + ")"

    implicitHeight: Math.max(48, implicitContentHeight + topPadding + bottomPadding)
    implicitWidth: Math.max(48, implicitContentWidth + leftPadding + rightPadding)
    leftPadding: 20
    rightPadding: 20
    font.weight: Font.DemiBold
    font.capitalization: Font.MixedCase
    Material.foreground: Theme.onPrimary

    Accessible.name: text
    // Screen readers already say the name; the description adds only the key.
    Accessible.description: shortcut
    Accessible.onPressAction: if (button.enabled) button.clicked()

    ToolTip.visible: toolTip !== "" && (hovered || visualFocus)
    ToolTip.delay: 600
    ToolTip.text: toolTip

    background: Rectangle {
        radius: Theme.buttonRadius
        color: !button.enabled ? Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.12)
             : button.pressed ? Qt.darker(Theme.primary, 1.15)
             : button.hovered ? Qt.lighter(Theme.primary, 1.08) : Theme.primary
    }

    FocusRing { control: button; controlRadius: Theme.buttonRadius }
}
