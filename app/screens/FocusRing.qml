import QtQuick
import Tarnwick

// The keyboard focus made plain: a two-pixel ring in the primary colour,
// three pixels outside the control, so it stands apart from any fill and
// border of the control itself (at least 3:1 against the page and the cards
// in both themes). Put inside the control it marks.
Rectangle {
    id: ring

    // The control it marks, and that control's own corner radius, which
    // the ring follows at its distance.
    // (Untyped: the styled controls are not known to the type checker as
    // Controls.)
    required property var control
    property real controlRadius: Theme.buttonRadius

    anchors.fill: parent
    anchors.margins: -5
    radius: controlRadius + 5
    visible: control.visualFocus === true
    color: "transparent"
    border.width: 2
    border.color: Theme.primary
}
