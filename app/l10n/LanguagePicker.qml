import QtQuick
import QtQuick.Controls
import Tarnwick

// The language menu of the header: each language under its own name, the
// current one checked. Hidden, and taking no space, until localisation has
// started.
ToolButton {
    id: picker
    objectName: "languagePicker"

    visible: Translator.localisationStarted
    icon.source: "icons/language.svg"
    display: AbstractButton.IconOnly
    ToolTip.visible: hovered
    ToolTip.text: Translator.tr("Language")
    ToolTip.delay: 600
    onClicked: menu.open()

    Menu {
        id: menu
        objectName: "languageMenu"
        y: picker.height

        Instantiator {
            model: Translator.languages
            delegate: MenuItem {
                required property var modelData
                objectName: "language_" + modelData.code
                text: modelData.nativeName
                icon.source: "icons/check.svg"
                // Every entry keeps the space of the mark so names line up.
                icon.color: modelData.code === Translator.currentLanguage ? Theme.primary : "transparent"
                onTriggered: Translator.setLanguage(modelData.code)
            }
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
        }
    }
}
