import QtQuick
import QtQuick.Controls
import Tarnwick

// The keyboard focus made plain: a two-pixel ring in the primary colour,
// three pixels outside the control, so it stands apart from any fill and
// border of the control itself (at least 3:1 against the page and the cards
// in both themes). Put inside the control it marks.
Rectangle {
    id: ring

    // The control's own corner radius; the ring follows it at its distance.
    property real controlRadius: Theme.buttonRadius

    anchors.fill: parent
    anchors.margins: -5
    radius: controlRadius + 5
    visible: ring.parent !== null && ring.parent.visualFocus === true
    color: "transparent"
    border.width: 2
    border.color: Theme.primary
}
