import QtQuick
import QtQuick.Controls
import Tarnwick

// One headline figure: the label (up to two lines) above the value, which is
// bold, in its tone's colour and scaled down to fit the tile.
Rectangle {
    id: tile

    required property string label
    required property string value
    required property color accent

    // Nastaliq stacks the letters of a word from a raised start down to the
    // line, so its ink can rise well above the font's ascent (a caption at
    // 12 pixels reaches about 38 pixels above its baseline); the caption moves
    // down by what its own ink needs, and the tile grows to keep the value
    // clear of it. Latin captions keep the 96-pixel tile.
    readonly property real raisedInk: Math.max(0, Math.ceil(-captionInk.tightBoundingRect.y - caption.baselineOffset))
    readonly property real loweredInk: Math.max(0, Math.ceil(captionInk.tightBoundingRect.y
        + captionInk.tightBoundingRect.height - (caption.implicitHeight - caption.baselineOffset)))

    readonly property int inset: 14
    readonly property int valueHeight: 34

    objectName: "metricTile"
    // The caption, a gap of 6 and the value, inside the inset.
    implicitHeight: Math.max(96, 2 * inset + raisedInk + caption.implicitHeight + loweredInk + 6 + valueHeight)
    radius: Theme.cardRadius
    color: Theme.surface
    // The keyboard focus on the row of tiles, drawn on each of them.
    property bool outlined: false
    border.width: outlined ? 2 : 1
    border.color: outlined ? Theme.primary : Qt.rgba(Theme.outlineVariant.r, Theme.outlineVariant.g, Theme.outlineVariant.b, 0.6)

    // What a screen reader says of it, also as part of the row of tiles.
    readonly property string spoken: caption.text + ": " + tile.value
    Accessible.role: Accessible.StaticText
    Accessible.name: spoken

    TextMetrics {
        id: captionInk
        font: caption.font
        text: caption.text
    }

    // The tile speaks for both labels.
    Label {
        id: caption
        Accessible.ignored: true
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: tile.inset
        anchors.topMargin: tile.inset + tile.raisedInk
        text: Translator.tr(tile.label)
        font.pixelSize: 12
        font.weight: Font.Medium
        color: Theme.onSurfaceVariant
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignLeft
    }
    Label {
        objectName: "metricValue"
        Accessible.ignored: true
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: tile.inset
        height: tile.valueHeight
        text: tile.value
        font.pixelSize: 28
        font.weight: Font.Bold
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 12
        color: tile.accent
        verticalAlignment: Text.AlignBottom
        horizontalAlignment: Text.AlignLeft
    }
}
