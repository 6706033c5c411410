import QtQuick
import QtQuick.Controls

// An icon-only button. Its tooltip, shown on hover and keyboard focus, is
// also its name for screen readers.
ToolButton {
    id: button

    property string toolTip

    display: AbstractButton.IconOnly
    Accessible.name: toolTip
    Accessible.onPressAction: if (button.enabled) button.clicked()
    ToolTip.visible: hovered || visualFocus
    ToolTip.delay: 600
    ToolTip.text: toolTip

    FocusRing { control: button; controlRadius: width / 2 }
}
