import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tarnwick

// The header's update button. It asks the process's one version check for
// its product when first built (a rebuilt header gets the recorded answer,
// so the server is asked once per start) and shows nothing, taking no space,
// unless a newer version was published. The button opens a dialog that
// offers the installer; the browser then fetches it.
Button {
    id: notice
    objectName: "updateNotice"

    property string toolId
    readonly property color orange: Theme.dark ? "#ffb45c" : "#d45d00"

    UpdateCheck {
        id: check
        product: notice.toolId
    }

    visible: check.available
    flat: true
    topInset: 0
    bottomInset: 0
    implicitHeight: 40
    leftPadding: 12
    rightPadding: 14
    text: Translator.tr("Update")
    font.weight: Font.DemiBold
    font.capitalization: Font.MixedCase
    icon.source: "icons/update.svg"
    icon.width: 20
    icon.height: 20
    icon.color: orange
    Material.foreground: orange
    Accessible.name: text
    Accessible.onPressAction: clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    onClicked: dialog.open()

    function openForScreenshot() {
        if (check.available && check.takeOpenAtStart()) openLater.start()
    }
    Timer {
        id: openLater
        interval: 0
        onTriggered: dialog.open()
    }
    Component.onCompleted: openForScreenshot()
    Connections {
        target: check
        function onFinished() { notice.openForScreenshot() }
    }

    background: Rectangle {
        radius: Theme.buttonRadius
        color: notice.pressed ? Qt.rgba(notice.orange.r, notice.orange.g, notice.orange.b, 0.16)
             : notice.hovered || notice.visualFocus ? Qt.rgba(notice.orange.r, notice.orange.g, notice.orange.b, 0.08)
             : "transparent"
        border.width: notice.visualFocus ? 2 : 0
        border.color: notice.orange
    }

    Dialog {
        id: dialog
        objectName: "updateDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        focus: true
        closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
        title: Translator.tr("Update available")
        // As wide as the body, whose width comes from the window alone: the
        // body's implicit width is its unwrapped length, and a body that
        // took the dialog's width would loop through its wrapped height.
        width: body.width + leftPadding + rightPadding
        padding: 24
        topPadding: 8

        background: Rectangle {
            radius: 24
            color: Theme.surface
            border.width: 1
            border.color: Theme.outlineVariant
        }

        header: Label {
            objectName: "updateTitle"
            text: dialog.title
            padding: 24
            bottomPadding: 8
            font.pixelSize: 22
            font.weight: Font.Bold
            color: Theme.onSurface
            elide: Text.ElideRight
            horizontalAlignment: Translator.rightToLeft ? Text.AlignRight : Text.AlignLeft
        }

        Paragraph {
            id: body
            objectName: "updateBody"
            width: Math.max(232, Math.min(432, (dialog.parent ? dialog.parent.width : 528) - 96))
            text: Translator.tr("Version {v} is ready. You have {cur}. Download it and install it over your present installation; your records stay as they are.",
                                { v: check.version, cur: check.currentVersion })
            font.pixelSize: 14
            spacing: 1.2
            color: Theme.onSurfaceVariant
            horizontalAlignment: Translator.rightToLeft ? Text.AlignRight : Text.AlignLeft
        }

        // A fixed height: one derived from the buttons loops through the
        // dialog's own implicit height.
        footer: Item {
            implicitHeight: 72
            LayoutMirroring.enabled: Translator.rightToLeft
            LayoutMirroring.childrenInherit: true

            RowLayout {
                id: buttons
                anchors.right: parent.right
                anchors.rightMargin: 24
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8

                TextButton {
                    objectName: "laterButton"
                    text: Translator.tr("Later")
                    Accessible.name: text
                    Keys.onReturnPressed: clicked()
                    onClicked: dialog.close()
                }
                FilledButton {
                    objectName: "downloadButton"
                    text: Translator.tr("Download update")
                    topInset: 0
                    bottomInset: 0
                    Accessible.name: text
                    Keys.onReturnPressed: clicked()
                    onClicked: {
                        dialog.close()
                        check.downloadUpdate()
                    }
                }
            }
        }
    }
}
