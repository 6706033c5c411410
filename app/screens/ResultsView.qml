import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The results area: an empty state until a run succeeds; then the metric
// tiles, the summary, the two exports, the findings with their severity
// filter, and the result tables with the table switch, the row search and
// the first 200 matching rows. Everything it changes goes through the
// controller; rows, search and filters are worked out in ResultsModel.
Item {
    id: view
    objectName: "resultsView"

    readonly property int gap: 8
    readonly property string searchShortcut: "Ctrl+F"
    readonly property string exportShortcut: "Ctrl+S"

    function focusSearch() {
        if (results.shownTable < 0) return
        search.forceActiveFocus(Qt.ShortcutFocusReason)
        search.selectAll()
    }

    ResultsModel {
        id: results
        shown: view.visible
        onMessage: (text) => snackbar.show(text)
    }

    Snackbar {
        id: snackbar
        objectName: "resultsSnackbar"
    }

    Shortcut {
        sequence: view.searchShortcut
        enabled: view.visible && results.shownTable >= 0
        onActivated: view.focusSearch()
    }
    Shortcut {
        sequence: view.exportShortcut
        enabled: view.visible && results.shownTable >= 0
        onActivated: results.exportCsv()
    }

    // ---- before any run ------------------------------------------------
    ColumnLayout {
        objectName: "emptyState"
        visible: !results.hasOutcome
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 440)
        spacing: 12

        Icon {
            iconName: "mark_email_read"
            size: 72
            color: Theme.outline
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            objectName: "emptyTitle"
            text: Translator.tr("Your results will appear here")
            font.pixelSize: 20
            font.weight: Font.Bold
            color: Theme.onSurface
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }
        Paragraph {
            text: Translator.tr("Add your file, check the options and run.\nTry \"Sample\" to see how it works.")
            font.pixelSize: 14
            spacing: 1.2
            color: Theme.onSurfaceVariant
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }
    }

    // ---- the outcome ---------------------------------------------------
    ScrollColumn {
        id: scroll
        objectName: "resultsScroll"
        anchors.fill: parent
        visible: results.hasOutcome

        Flow {
            id: tiles
            objectName: "metricTiles"
            readonly property int perLine: results.tilesPerLine(view.width, results.metrics.count)
            readonly property real tileWidth: (width - (perLine - 1) * spacing) / perLine
            // One height for every tile: the tallest caption sets it.
            readonly property real tileHeight: {
                let tallest = 0;
                for (let i = 0; i < tileRepeater.count; ++i) {
                    const tile = tileRepeater.itemAt(i);
                    if (tile)
                        tallest = Math.max(tallest, tile.implicitHeight);
                }
                return tallest;
            }
            spacing: view.gap
            Layout.fillWidth: true

            // One Tab stop for all the figures, read as one line; with the
            // focus every tile is outlined.
            activeFocusOnTab: true
            Accessible.role: Accessible.StaticText
            Accessible.name: {
                const spoken = [];
                for (let i = 0; i < tileRepeater.count; ++i) {
                    const tile = tileRepeater.itemAt(i);
                    if (tile)
                        spoken.push(tile.spoken);
                }
                return spoken.join(", ");
            }

            // A delegate reaches the view it belongs to by id; qmllint 6.4 cannot
            // tell that such ids are in scope there.
            // qmllint disable unqualified
            Repeater {
                id: tileRepeater
                model: results.metrics
                delegate: MetricTile {
                    width: tiles.tileWidth
                    height: tiles.tileHeight
                    outlined: tiles.activeFocus
                }
            }
            // qmllint enable unqualified
        }

        Paragraph {
            id: summaryText
            objectName: "summaryLabel"
            readonly property bool visualFocus: activeFocus
            activeFocusOnTab: true
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            FocusRing { control: summaryText; controlRadius: 4 }
            text: Translator.tr(results.summary)
            font.pixelSize: 14
            color: Theme.onSurface
            horizontalAlignment: Text.AlignLeft
            Layout.fillWidth: true
        }

        Flow {
            spacing: view.gap
            Layout.fillWidth: true

            OutlinedButton {
                objectName: "reportButton"
                iconName: "print"
                text: "Printable report"
                onClicked: results.exportReport()
            }
            OutlinedButton {
                objectName: "exportButton"
                visible: results.tableCount > 0
                iconName: "download"
                text: "Export CSV"
                shortcut: view.exportShortcut
                onClicked: results.exportCsv()
            }
            OutlinedButton {
                objectName: "exportAllColumnsButton"
                visible: results.canExportAllColumns
                iconName: "download"
                text: Translator.tr("Export CSV with all columns")
                onClicked: results.exportAllColumnsCsv()
            }
        }

        // Findings
        ColumnLayout {
            objectName: "findings"
            visible: results.hasFindings
            spacing: 10
            Layout.fillWidth: true
            Layout.topMargin: 8

            Label {
                text: Translator.tr("Findings")
                font.pixelSize: 18
                font.weight: Font.Bold
                color: Theme.onSurface
                horizontalAlignment: Text.AlignLeft
                Accessible.role: Accessible.Heading
                Layout.fillWidth: true
            }
            Flow {
                objectName: "chips"
                spacing: view.gap
                Layout.fillWidth: true

                // qmllint disable unqualified
                Repeater {
                    model: results.chips
                    delegate: SeverityChip {
                        onClicked: results.toggleSeverityFilter(severity)
                    }
                }
                // qmllint enable unqualified
            }
            Repeater {
                objectName: "findingCards"
                model: results.findings
                delegate: FindingCard {
                    Layout.fillWidth: true
                }
            }
            Label {
                objectName: "findingsNote"
                visible: text !== ""
                text: results.findingsNote
                font.pixelSize: 12
                color: Theme.onSurfaceVariant
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                Layout.fillWidth: true
            }
        }

        // The result tables
        ColumnLayout {
            objectName: "tables"
            visible: results.shownTable >= 0
            spacing: 12
            Layout.fillWidth: true
            Layout.topMargin: 8

            Label {
                objectName: "tableTitle"
                visible: results.tableCount === 1
                text: Translator.trTableTitle(results.tableTitle)
                font.pixelSize: 18
                font.weight: Font.Bold
                color: Theme.onSurface
                horizontalAlignment: Text.AlignLeft
                Accessible.role: Accessible.Heading
                Layout.fillWidth: true
            }
            SegmentedSwitch {
                objectName: "tableSwitch"
                visible: results.tableCount > 1
                model: results.segments
                // Named after the table on show.
                Accessible.name: Translator.trTableTitle(results.tableTitle)
                onActivated: (index) => results.selectTable(index)
                // As wide as its labels on one line, narrower in a narrow pane.
                Layout.fillWidth: true
                Layout.maximumWidth: implicitWidth
            }

            TextField {
                id: search
                objectName: "searchField"
                // The field belongs to the shown table: a switch empties both.
                text: results.searchText
                placeholderText: Translator.tr("Search rows")
                implicitHeight: 48
                topInset: 0
                bottomInset: 0
                topPadding: 0
                bottomPadding: 0
                // Room for the search icon at the start edge.
                leftPadding: Translator.rightToLeft ? 14 : 44
                rightPadding: Translator.rightToLeft ? 44 : 14
                verticalAlignment: TextInput.AlignVCenter
                horizontalAlignment: Text.AlignLeft
                selectByMouse: true
                Accessible.role: Accessible.EditableText
                Accessible.name: placeholderText
                Accessible.description: view.searchShortcut
                ToolTip.visible: hovered && !activeFocus
                ToolTip.delay: 600
                ToolTip.text: placeholderText + " (" + view.searchShortcut + ")"
                onTextEdited: results.setSearch(text)
                Layout.fillWidth: true
                Layout.maximumWidth: 520

                background: Rectangle {
                    radius: Theme.fieldRadius
                    color: "transparent"
                    border.width: search.activeFocus ? 2 : 1
                    border.color: search.activeFocus ? Theme.primary : Theme.outline

                    Icon {
                        anchors.left: parent.left
                        anchors.leftMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        iconName: "search"
                        size: 20
                        color: Theme.onSurfaceVariant
                    }
                }
            }

            DataTable {
                objectName: "dataTableFrame"
                onCellShown: (cell) => scroll.reveal(cell)
                model: results.rows
                title: Translator.trTableTitle(results.tableTitle)
                Layout.fillWidth: true
            }

            Label {
                objectName: "rowNote"
                visible: text !== ""
                text: results.rowNote
                font.pixelSize: 12
                color: Theme.onSurfaceVariant
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                Layout.fillWidth: true
            }
        }
    }
}
