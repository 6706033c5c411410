import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// A row of connected segments, one chosen. The model gives each segment's
// label, its name for screen readers and whether it is selected; choosing
// one reports its index. For the keyboard it is a tab list: one Tab stop,
// the chosen segment, and the arrow keys choose the next one. When
// the row is narrower than its labels on one line, the segments give up
// their spare room first and then wrap their labels, so no label is cut.
Rectangle {
    id: control

    property alias model: segments.model
    signal activated(int index)

    implicitHeight: Math.max(40, row.implicitHeight)
    implicitWidth: row.implicitWidth
    radius: 20
    color: "transparent"
    border.width: 1
    border.color: Theme.outline

    Accessible.role: Accessible.PageTabList

    // Chooses the segment `by` places after `from` and moves the focus there.
    function step(from, event, by) {
        const target = from.index + by
        event.accepted = event.modifiers === Qt.NoModifier && by !== 0 && target >= 0 && target < segments.count
        if (!event.accepted) return
        // The focus moves first: a control that loses its Tab stop while it
        // still has the focus keeps the stop.
        const next = segments.itemAt(target)
        if (next) next.forceActiveFocus(Qt.TabFocusReason)
        control.activated(target)
    }

    RowLayout {
        id: row
        anchors.fill: parent
        spacing: 0

        Repeater {
            id: segments
            delegate: AbstractButton {
                id: segment

                required property string label
                required property string name
                required property bool selected
                required property int index

                // The check mark and its gap, on the chosen segment.
                readonly property real markWidth: selected ? 22 : 0
                // Label and mark on one line with the full padding...
                readonly property real oneLineWidth: Math.ceil(widest.implicitWidth) + markWidth + 32
                // ...and at the least the longest word with a tight padding.
                readonly property real leastWidth: Math.min(oneLineWidth, measure.longestWord + markWidth + 16)
                readonly property bool squeezed: width + 0.5 < oneLineWidth

                objectName: "segment_" + index
                // Only the chosen tab is a Tab stop, as in any tab list.
                focusPolicy: selected ? Qt.StrongFocus : Qt.NoFocus
                leftPadding: squeezed ? 8 : 16
                rightPadding: squeezed ? 8 : 16
                topPadding: 6
                bottomPadding: 6
                implicitWidth: oneLineWidth
                implicitHeight: Math.max(40, implicitContentHeight + topPadding + bottomPadding)
                Layout.fillHeight: true
                Layout.fillWidth: true
                Layout.preferredWidth: oneLineWidth
                Layout.minimumWidth: leastWidth

                // The label laid out as it is drawn, at the chosen segment's
                // weight, the wider of the two. Font metrics alone come out
                // narrower than the laid-out text, and a label given only
                // their width wraps.
                Label {
                    id: widest
                    visible: false
                    text: segment.label
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
                FontMetrics {
                    id: measure
                    font: widest.font
                    // Each word's advance, scaled to the laid-out width.
                    readonly property real scale: segment.label === "" ? 1 : widest.implicitWidth / Math.max(1, advanceWidth(segment.label))
                    readonly property real longestWord: Math.max(0, ...segment.label.split(" ").map(word => advanceWidth(word))) * scale + 1
                }

                // A page tab (Qt's controls pick their role themselves).
                readonly property int screenReaderRole: Accessible.PageTab
                Accessible.name: name
                Accessible.selectable: true
                Accessible.selected: selected
                Accessible.onPressAction: segment.clicked()
                // Left and Right as drawn: the next segment on screen is
                // chosen and takes the focus, which a screen reader speaks.
                Keys.onLeftPressed: (event) => control.step(segment, event, mirrored ? 1 : -1)
                Keys.onRightPressed: (event) => control.step(segment, event, mirrored ? -1 : 1)
                Keys.onPressed: (event) => {
                    if (event.key === Qt.Key_Home) control.step(segment, event, -segment.index)
                    else if (event.key === Qt.Key_End) control.step(segment, event, segments.count - 1 - segment.index)
                }
                // With Ctrl (or any modifier) the key is left to the window's shortcuts.
                Keys.onReturnPressed: (event) => { event.accepted = (event.modifiers & ~Qt.KeypadModifier) === 0; if (event.accepted) clicked() }
                Keys.onEnterPressed: (event) => { event.accepted = (event.modifiers & ~Qt.KeypadModifier) === 0; if (event.accepted) clicked() }
                // A delegate reaches the view it belongs to by id; qmllint 6.4 cannot
                // tell that such ids are in scope there.
                // qmllint disable unqualified
                onClicked: {
                    // A click takes the focus along from a sibling that has it,
                    // before that sibling gives up its Tab stop.
                    const focused = control.Window.activeFocusItem
                    if (focused && focused !== segment && focused.parent === segment.parent)
                        segment.forceActiveFocus(Qt.MouseFocusReason)
                    control.activated(index)
                }
                // qmllint enable unqualified

                background: Item {
                    // A divider before every segment but the first.
                    Rectangle {
                        visible: segment.index > 0
                        anchors.left: parent.left
                        anchors.top: parent.top
                        anchors.bottom: parent.bottom
                        width: 1
                        color: Theme.outline
                    }
                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: 3
                        radius: height / 2
                        color: segment.selected ? Theme.secondaryContainer
                             : segment.hovered ? Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.06)
                             : "transparent"
                        border.width: segment.visualFocus ? 2 : 0
                        border.color: Theme.primary
                    }
                }

                // Mark and label centred as one piece: the room around them
                // is not spacing the label would pay for with a wrap.
                contentItem: Item {
                    implicitWidth: children[0].implicitWidth
                    implicitHeight: children[0].implicitHeight

                    RowLayout {
                        anchors.centerIn: parent
                        width: Math.min(implicitWidth, parent.width)
                        spacing: 6

                        Icon {
                            visible: segment.selected
                            iconName: "check"
                            size: 16
                            color: Theme.onSecondaryContainer
                        }
                        Label {
                            Accessible.ignored: true
                            text: segment.label
                            font.pixelSize: 13
                            font.weight: segment.selected ? Font.DemiBold : Font.Medium
                            color: segment.selected ? Theme.onSecondaryContainer : Theme.onSurface
                            // Wraps at spaces, inside a word only when a word alone is too long.
                            wrapMode: Text.Wrap
                            horizontalAlignment: Text.AlignHCenter
                            Layout.fillWidth: true
                            // Whole pixels: the layout rounds a width down, and
                            // a label a fraction short of its text wraps.
                            Layout.preferredWidth: Math.ceil(implicitWidth)
                            Layout.maximumWidth: Math.ceil(implicitWidth)
                        }
                    }
                }
            }
        }
    }
}
