import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tarnwick

// The outlined button of the theme: at least 48 by 48, corners of 10, an
// icon before the label in the primary colour. `toolTip` shows on hover and
// keyboard focus (it names the shortcut, if any).
Button {
    id: button

    property string iconName
    // The key that presses it, if any, e.g. "Ctrl+S".
    property string shortcut
    property string toolTip: shortcut === "" ? "" : text + " (" + shortcut + ")"

    flat: true
    topInset: 0
    bottomInset: 0
    implicitHeight: Math.max(48, implicitContentHeight + topPadding + bottomPadding)
    implicitWidth: Math.max(48, implicitContentWidth + leftPadding + rightPadding)
    leftPadding: iconName === "" ? 20 : 16
    rightPadding: 20
    spacing: 8
    font.weight: Font.DemiBold
    font.capitalization: Font.MixedCase
    icon.source: iconName === "" ? "" : "icons/" + iconName + ".svg"
    icon.width: 20
    icon.height: 20
    icon.color: enabled ? Theme.primary : Theme.outline
    Material.foreground: enabled ? Theme.primary : Theme.outline

    Accessible.name: text
    // Screen readers already say the name; the description adds only the key.
    Accessible.description: shortcut
    Accessible.onPressAction: if (button.enabled) button.clicked()

    ToolTip.visible: toolTip !== "" && (hovered || visualFocus)
    ToolTip.delay: 600
    ToolTip.text: toolTip

    // With Ctrl (or any modifier) the key is left to the window's shortcuts.
    Keys.onReturnPressed: (event) => { event.accepted = (event.modifiers & ~Qt.KeypadModifier) === 0; if (event.accepted) clicked() }
    Keys.onEnterPressed: (event) => { event.accepted = (event.modifiers & ~Qt.KeypadModifier) === 0; if (event.accepted) clicked() }

    background: Rectangle {
        implicitHeight: 48
        radius: Theme.buttonRadius
        color: button.pressed ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.14)
             : button.hovered || button.visualFocus ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.07)
             : "transparent"
        border.width: button.visualFocus ? 2 : 1
        border.color: button.visualFocus ? Theme.primary : Theme.outline
    }

    FocusRing { control: button; controlRadius: Theme.buttonRadius }
}
