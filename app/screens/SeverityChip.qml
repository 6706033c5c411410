import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// A filter chip for one severity: a dot in its colour and "High 2"; the
// chosen chip is filled and carries a check mark.
AbstractButton {
    id: chip

    required property string severity
    required property string label
    required property string name
    required property bool selected
    required property color accent

    objectName: "chip_" + severity
    implicitHeight: 34
    leftPadding: 12
    rightPadding: 12
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    focusPolicy: Qt.StrongFocus
    // A toggle: what is shown as chosen always comes from the controller.
    // Presented as a button that is pressed or not, not as the check box Qt
    // makes of a checkable control.
    checkable: true
    checked: selected
    text: label
    readonly property int screenReaderRole: Accessible.Button

    Accessible.checkable: true
    Accessible.checked: selected
    // What pressing it does.
    Accessible.name: name
    Accessible.onPressAction: chip.clicked()
    // With Ctrl (or any modifier) the key is left to the window's shortcuts.
    Keys.onReturnPressed: (event) => { event.accepted = (event.modifiers & ~Qt.KeypadModifier) === 0; if (event.accepted) clicked() }
    Keys.onEnterPressed: (event) => { event.accepted = (event.modifiers & ~Qt.KeypadModifier) === 0; if (event.accepted) clicked() }

    background: Rectangle {
        radius: 8
        color: chip.selected ? Theme.secondaryContainer
             : chip.hovered ? Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.06) : "transparent"
        border.width: chip.visualFocus ? 2 : chip.selected ? 0 : 1
        border.color: chip.visualFocus ? Theme.primary : Theme.outline
    }

    contentItem: RowLayout {
        spacing: 6

        Icon {
            visible: chip.selected
            iconName: "check"
            size: 16
            color: Theme.onSecondaryContainer
        }
        Rectangle {
            visible: !chip.selected
            implicitWidth: 8
            implicitHeight: 8
            radius: 4
            color: chip.accent
        }
        Label {
            Accessible.ignored: true
            text: chip.label
            font.pixelSize: 13
            font.weight: Font.Medium
            color: chip.selected ? Theme.onSecondaryContainer : Theme.onSurface
        }
    }

    FocusRing { control: chip; controlRadius: 8 }
}
