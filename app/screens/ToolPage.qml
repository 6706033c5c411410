import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwick

// The one page: a header with the product's name and the page actions,
// then the form and the results side by side when the window is wide, the
// form alone when it is narrow. All state lives in the controller.
Page {
    id: page
    objectName: "toolPage"
    // Not shown (the header draws its own); screen readers name the page by it.
    title: Controller.title
    // A page, not one of several tabs: Qt presents a Page as a page tab, and a
    // screen reader would then announce "page tab" where there are no tabs.
    readonly property int screenReaderRole: Accessible.Client

    readonly property int wideBreakpoint: 980
    readonly property int formWidth: 440
    readonly property bool wide: width >= wideBreakpoint
    // Set while a run started here is under way; a rebuilt page starts false.
    property bool runPending: false

    // The page actions, in order. `longLabel` stands in the narrow menu and
    // is shown as written.
    readonly property var actions: [
        { key: "sample", label: Translator.tr("Sample"), icon: "", longLabel: "Load sample",
          callback: function() { Controller.loadSample() } },
        { key: "startOver", label: Translator.tr("Start over"), icon: "icons/restart.svg", longLabel: "",
          callback: function() { Controller.startOver() } }
    ]

    // What the form's run button does.
    function runTool() {
        runPending = true
        Controller.run()
    }

    function openResults() {
        page.StackView.view.push(resultsPage)
    }

    Connections {
        target: Controller
        function onRunFinished(ok) {
            if (!page.runPending) return
            page.runPending = false
            if (ok && !page.wide && page.StackView.status === StackView.Active) page.openResults()
        }
    }

    Component {
        id: resultsPage
        ResultsPage {}
    }

    background: Rectangle { color: Theme.pageBackground }

    header: ToolBar {
        id: bar
        objectName: "header"
        height: 64
        leftPadding: 16
        rightPadding: 8
        background: Rectangle { color: Theme.pageBackground }

        RowLayout {
            anchors.fill: parent
            spacing: 12

            BrandMark {
                objectName: "brandMark"
                icon: Controller.icon
                Layout.alignment: Qt.AlignVCenter
            }

            ColumnLayout {
                spacing: 0
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter

                Label {
                    objectName: "titleLabel"
                    text: Controller.title
                    font.pixelSize: 20
                    font.weight: Font.Bold
                    color: Theme.onSurface
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    horizontalAlignment: Text.AlignLeft
                    Layout.fillWidth: true
                }
                Label {
                    objectName: "byLabel"
                    text: "by korvane"
                    font.pixelSize: 11
                    font.weight: Font.Medium
                    color: Theme.outline
                    horizontalAlignment: Text.AlignLeft
                    Layout.fillWidth: true
                }
            }

            UpdateNotice {
                toolId: Controller.toolId
                Layout.alignment: Qt.AlignVCenter
            }

            LanguagePicker {
                Layout.alignment: Qt.AlignVCenter
            }

            Repeater {
                model: page.wide ? page.actions : []
                // An action without an icon is a text button; one with an
                // icon is an icon button with its label as tooltip.
                delegate: Item {
                    id: action
                    required property var modelData
                    readonly property bool hasIcon: modelData.icon !== ""
                    implicitWidth: hasIcon ? iconButton.implicitWidth : textButton.implicitWidth
                    implicitHeight: hasIcon ? iconButton.implicitHeight : textButton.implicitHeight
                    Layout.alignment: Qt.AlignVCenter

                    TextButton {
                        id: textButton
                        objectName: action.hasIcon ? "" : action.modelData.key + "Button"
                        anchors.centerIn: parent
                        visible: !action.hasIcon
                        text: action.modelData.label
                        onClicked: action.modelData.callback()
                    }
                    IconButton {
                        id: iconButton
                        objectName: action.hasIcon ? action.modelData.key + "Button" : ""
                        anchors.centerIn: parent
                        visible: action.hasIcon
                        icon.source: action.modelData.icon
                        toolTip: action.modelData.label
                        onClicked: action.modelData.callback()
                    }
                }
            }

            IconButton {
                id: moreButton
                objectName: "moreButton"
                visible: !page.wide && page.actions.length > 0
                icon.source: "icons/more_vert.svg"
                toolTip: Translator.tr("More")
                // Not over the menu the button opened.
                ToolTip.visible: (hovered || visualFocus) && !moreMenu.visible
                Layout.alignment: Qt.AlignVCenter
                onClicked: moreMenu.open()

                AppMenu {
                    id: moreMenu
                    objectName: "moreMenu"
                    title: moreButton.toolTip
                    anchorItem: moreButton

                    Instantiator {
                        model: page.actions
                        delegate: AppMenuItem {
                            required property var modelData
                            objectName: modelData.key + "MenuItem"
                            text: modelData.longLabel !== "" ? modelData.longLabel : modelData.label
                            onTriggered: modelData.callback()
                        }
                        onObjectAdded: (index, object) => moreMenu.insertItem(index, object)
                        onObjectRemoved: (index, object) => moreMenu.removeItem(object)
                    }
                }
            }
        }
    }

    RowLayout {
        id: body
        objectName: "body"
        anchors.fill: parent
        spacing: 0

        InputForm {
            id: form
            objectName: "formPane"
            onRunRequested: page.runTool()
            Layout.preferredWidth: page.wide ? page.formWidth : -1
            Layout.fillWidth: !page.wide
            Layout.fillHeight: true
        }

        Rectangle {
            objectName: "divider"
            visible: page.wide
            color: Theme.outlineVariant
            Layout.preferredWidth: 1
            Layout.fillHeight: true
        }

        ResultsView {
            objectName: "resultsPane"
            visible: page.wide
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }

    // A file dropped anywhere on the page loads like a chosen one.
    FileDropArea {
        objectName: "dropArea"
        anchors.fill: parent
        load: function(url) { return form.loadDropped(url) }
    }
}
