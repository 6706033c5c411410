import QtQuick
import QtQuick.Controls
import Tarnwick

// The rows of the shown table: the header row in bold, then the rows the
// model holds. Each cell shows at most two lines and is at most 280 pixels
// wide; the table scrolls sideways when it is wider than the pane. It takes
// the height of all its rows: the page around it scrolls up and down. With
// the focus it is a grid: the arrow keys move a current cell, which screen
// readers speak with its column header; they get the model's rows as a
// table, with `title` as its name.
AccessibleTable {
    id: frame

    readonly property int maxCellWidth: 280
    readonly property int cellPadding: 12

    // Wider than the pane: the sideways scroll bar then takes a strip of its
    // own below the rows rather than covering the last one.
    readonly property bool overflows: table.contentWidth > frame.width - 2

    implicitHeight: table.contentHeight + 2 + (overflows ? sideBar.height + sideBar.anchors.bottomMargin : 0)
    activeFocusOnTab: true
    view: table

    Accessible.role: Accessible.Table

    // The current cell is drawn with a ring while the table has the focus,
    // brought into view sideways here and up and down by the page, which
    // is told through `cellShown`.
    signal cellShown(Item cell)
    function showCurrent() {
        if (!frame.activeFocus) return
        table.atStart = false
        table.positionViewAtColumn(frame.modelColumn(frame.currentColumn), TableView.Contain)
        const shown = table.itemAtCell(Qt.point(frame.modelColumn(frame.currentColumn), frame.currentRow + 1))
        if (shown) frame.cellShown(shown)
    }
    onCurrentChanged: showCurrent()
    onActiveFocusChanged: showCurrent()

    Rectangle {
        anchors.fill: parent
        radius: Theme.cardRadius
        color: Theme.surface
        border.width: frame.activeFocus ? 2 : 1
        border.color: frame.activeFocus ? Theme.primary
                    : Qt.rgba(Theme.outlineVariant.r, Theme.outlineVariant.g, Theme.outlineVariant.b, 0.6)
    }

    Timer {
        id: relayout
        interval: 0
        onTriggered: table.forceLayout()
    }

    TableView {
        id: table
        objectName: "dataTable"
        model: frame.model
        anchors.top: parent.top
        anchors.bottom: frame.overflows ? sideBar.top : parent.bottom
        anchors.left: parent.left
        anchors.margins: 1
        // Narrow tables keep to the start edge; a right-to-left model already
        // holds its columns in reverse.
        width: Math.min(frame.width - 2, contentWidth)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.HorizontalFlick
        columnWidthProvider: function(column) {
            const natural = implicitColumnWidth(column)
            return natural > 0 ? Math.min(frame.maxCellWidth, natural) : -1
        }
        ScrollBar.horizontal: sideBar
        // A table opens at its first column: the left edge, or in
        // right-to-left text, whose model holds the columns in reverse, the
        // right edge. It stays there while its columns load and widen, until
        // the user scrolls.
        property bool atStart: true
        function showStart() {
            atStart = true
            keepStart()
        }
        function keepStart() {
            if (atStart) contentX = Translator.rightToLeft ? Math.max(0, contentWidth - width) : 0
        }
        onModelChanged: showStart()
        onContentWidthChanged: keepStart()
        onWidthChanged: keepStart()
        onMovementStarted: atStart = false
        // Column widths come from the cells loaded at the last layout, and
        // the rows load only as the table grows to its full height.
        onHeightChanged: relayout.restart()
        Connections {
            target: table.model
            function onModelReset() { table.showStart() }
            function onTableReplaced() { table.showStart() }
            // New texts in the same cells: their widths and heights are
            // measured again.
            function onDataChanged() { relayout.restart() }
        }

        // A delegate reaches the view it belongs to by id; qmllint 6.4 cannot
        // tell that such ids are in scope there.
        // qmllint disable unqualified
        delegate: Rectangle {
            id: cell

            required property string display
            required property bool header
            required property color tint
            required property int row
            required property int column

            implicitWidth: Math.min(frame.maxCellWidth, text.implicitWidth + 2 * frame.cellPadding)
            implicitHeight: text.height + 16
            color: cell.tint

            // A plain Text in the application's font: a cell is drawn as the
            // file has it (markup in a cell is not formatted), and 800 of
            // them build quickly.
            Text {
                id: text
                anchors.left: parent.left
                anchors.leftMargin: frame.cellPadding
                y: 8
                width: Math.min(frame.maxCellWidth - 2 * frame.cellPadding, implicitWidth)
                text: cell.header ? Translator.tr(cell.display) : cell.display
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: cell.header ? Font.Bold : Font.Normal
                color: Theme.onSurface
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            Rectangle {
                objectName: "currentCellRing"
                anchors.fill: parent
                anchors.margins: 1
                visible: frame.activeFocus && cell.row === frame.currentRow + 1
                         && cell.column === frame.modelColumn(frame.currentColumn)
                color: "transparent"
                radius: 4
                border.width: 2
                border.color: Theme.primary
            }
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 1
                color: Qt.rgba(Theme.outlineVariant.r, Theme.outlineVariant.g, Theme.outlineVariant.b, cell.header ? 1 : 0.5)
            }
        }
        // qmllint enable unqualified
    }

    ScrollBar {
        id: sideBar
        objectName: "tableScrollBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        // Clear of the frame's rounded corners.
        anchors.leftMargin: Theme.cardRadius / 2
        anchors.rightMargin: Theme.cardRadius / 2
        anchors.bottomMargin: 2
        orientation: Qt.Horizontal
        visible: frame.overflows
        policy: ScrollBar.AlwaysOn
        onPressedChanged: if (pressed) table.atStart = false
    }
}
