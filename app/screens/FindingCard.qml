import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// One finding: a dot in its severity's colour, the title in semi-bold and
// the detail under it.
Rectangle {
    id: card

    required property string severity
    required property string title
    required property string detail
    required property color accent

    objectName: "findingCard"
    implicitHeight: row.implicitHeight + 24
    radius: 12
    color: Theme.surface
    border.width: 1
    border.color: Qt.rgba(Theme.outlineVariant.r, Theme.outlineVariant.g, Theme.outlineVariant.b, 0.6)

    // A Tab stop, so that the keyboard reaches every finding.
    readonly property bool visualFocus: activeFocus
    activeFocusOnTab: true
    Accessible.role: Accessible.StaticText
    Accessible.name: Translator.tr(severity.charAt(0).toUpperCase() + severity.slice(1)) + ": " + titleLabel.text + ". " + detailLabel.text

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12

        Rectangle {
            implicitWidth: 10
            implicitHeight: 10
            radius: 5
            color: card.accent
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 5
        }
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true

            // The card speaks for both labels.
            Label {
                id: titleLabel
                Accessible.ignored: true
                text: Translator.tr(card.title)
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: Theme.onSurface
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                Layout.fillWidth: true
            }
            Label {
                id: detailLabel
                Accessible.ignored: true
                text: Translator.tr(card.detail)
                font.pixelSize: 13
                color: Theme.onSurfaceVariant
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                Layout.fillWidth: true
            }
        }
    }

    FocusRing { control: card; controlRadius: 12 }
}
