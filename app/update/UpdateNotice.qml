import QtQuick

// The header's slot for the update button. The version check fills it;
// until then it shows nothing and takes no space.
Item {
    id: notice
    objectName: "updateNotice"

    property string toolId

    visible: false
    implicitWidth: 0
    implicitHeight: 0
}
