import QtQuick
import QtQuick.Controls.impl

// One of our icons (icons/<name>.svg) drawn in a single colour.
IconImage {
    property string iconName
    property int size: 24

    width: size
    height: size
    sourceSize.width: size
    sourceSize.height: size
    source: iconName === "" ? "" : "icons/" + iconName + ".svg"
}
