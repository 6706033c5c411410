import QtQuick
import QtQuick.Controls
import Tarnwick

// A borderless button whose label is in the primary colour; corners of 10.
Button {
    id: button
    flat: true
    implicitHeight: 40
    leftPadding: 14
    rightPadding: 14
    font.weight: Font.DemiBold
    font.capitalization: Font.MixedCase
    Accessible.name: text
    Accessible.onPressAction: if (button.enabled) button.clicked()

    contentItem: Label {
        // The button carries the name; the label would say it twice.
        Accessible.ignored: true
        text: button.text
        font: button.font
        color: button.enabled ? Theme.primary : Theme.outline
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: Theme.buttonRadius
        color: button.pressed ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.16)
             : button.hovered ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.08) : "transparent"
    }

    FocusRing { control: button; controlRadius: Theme.buttonRadius }
}
