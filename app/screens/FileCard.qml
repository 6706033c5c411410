import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// One input slot: a badge with the slot's number (a check mark once a file
// is loaded), the slot's label, one line of hint or file information, and
// the button that opens the file dialog. The button stays enabled while the
// controller is busy.
Card {
    id: card

    required property string inputId
    required property string label
    required property string hint
    required property int position
    required property bool loaded
    required property string fileName
    required property string rowsText
    // The file line whole: "sample-list.csv · 14 rows".
    readonly property string info: fileName + rowsText
    // Names the shortcut of the button, when it has one.
    property string shortcutText

    signal choose()

    objectName: "fileCard_" + inputId

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        RowLayout {
            spacing: 10
            Layout.fillWidth: true

            Rectangle {
                objectName: "badge"
                implicitWidth: 28
                implicitHeight: 28
                radius: 14
                color: card.loaded ? Theme.status.success : Theme.primaryContainer

                // The slot's number only marks the card; its label names it.
                Label {
                    objectName: "badgeNumber"
                    Accessible.ignored: true
                    anchors.centerIn: parent
                    visible: !card.loaded
                    text: card.position
                    font.pixelSize: 13
                    font.weight: Font.Bold
                    color: Theme.onPrimaryContainer
                }
                Icon {
                    objectName: "badgeCheck"
                    anchors.centerIn: parent
                    visible: card.loaded
                    iconName: "check"
                    size: 18
                    color: "white"
                }
            }
            Label {
                text: card.label
                font.pixelSize: 14
                font.weight: Font.Bold
                color: Theme.onSurface
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                Layout.fillWidth: true
            }
        }

        // A long file name gives way in its middle, where names differ least;
        // the row count stays whole, and the full line is in the tooltip.
        TextMetrics {
            id: rowsMetrics
            font: line.font
            text: card.rowsText
        }
        TextMetrics {
            id: nameMetrics
            font: line.font
            text: card.fileName
            elide: Text.ElideMiddle
            elideWidth: Math.max(0, line.width - rowsMetrics.advanceWidth - 2)
        }
        Label {
            id: line
            objectName: card.loaded ? "loadedLine" : "hintLine"
            readonly property bool shortened: card.loaded && nameMetrics.elidedText !== card.fileName
            text: card.loaded ? nameMetrics.elidedText + card.rowsText : card.hint
            Accessible.name: card.loaded ? card.info : card.hint
            font.pixelSize: 12
            color: card.loaded ? Theme.onSurface : Theme.outline
            elide: Text.ElideRight
            maximumLineCount: 1
            horizontalAlignment: Text.AlignLeft
            Layout.fillWidth: true

            HoverHandler { id: lineHover }
            ToolTip.visible: line.shortened && lineHover.hovered
            ToolTip.delay: 600
            ToolTip.text: card.info
        }

        OutlinedButton {
            objectName: "chooseButton"
            iconName: card.loaded ? "swap_horiz" : "upload_file"
            text: card.loaded ? Translator.tr("Replace file") : Translator.tr("Choose CSV or XLSX")
            shortcut: card.shortcutText
            Accessible.name: text + ": " + card.label
            onClicked: card.choose()
        }
    }
}
