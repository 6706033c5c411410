import QtQuick
import QtQuick.Controls
import Tarnwick

// The language menu of the header: each language under its own name, the
// current one checked. Hidden, and taking no space, until localisation has
// started.
IconButton {
    id: picker
    objectName: "languagePicker"

    visible: Translator.localisationStarted
    icon.source: "icons/language.svg"
    toolTip: Translator.tr("Language")
    // Not over the menu the button opened.
    ToolTip.visible: (hovered || visualFocus) && !menu.visible
    onClicked: menu.open()

    // The tree is rebuilt for the chosen language, and the focus with it is
    // gone: it comes back to this button, where the user chose.
    Connections {
        target: Translator
        function onLanguageChosen() {
            if (picker.visible) picker.forceActiveFocus(Qt.OtherFocusReason)
        }
    }

    Timer {
        // Popups need the window on screen, so the hook waits for it a little.
        running: Translator.openMenuAtStart
        interval: 500
        onTriggered: menu.open()
    }

    AppMenu {
        id: menu
        objectName: "languageMenu"
        title: picker.toolTip
        anchorItem: picker
        width: 260

        // Opens with the current language highlighted and in view, however
        // far down the list it is.
        onOpened: {
            const index = Translator.languages.findIndex(language => language.code === Translator.currentLanguage)
            if (index < 0) return
            menu.currentIndex = index
            menu.contentItem.positionViewAtIndex(index, ListView.Contain)
        }

        Instantiator {
            model: Translator.languages
            delegate: AppMenuItem {
                required property var modelData
                objectName: "language_" + modelData.code
                text: modelData.nativeName
                // Every entry keeps the space of the mark so names line up.
                icon.source: modelData.code === Translator.currentLanguage ? "icons/check.svg" : "icons/blank.svg"
                icon.color: Theme.primary
                onTriggered: Translator.setLanguage(modelData.code)
            }
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
        }
    }
}
