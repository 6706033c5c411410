import QtQuick
import Tarnwick

// Builds its content once per language: a change of the current language
// resets the loader, so every text is asked of the translator again and the
// whole tree takes the new direction. Mirroring is inherited by children,
// popups included.
Item {
    id: scope

    property Component content

    LayoutMirroring.enabled: Translator.rightToLeft
    LayoutMirroring.childrenInherit: true

    Loader {
        id: loader
        objectName: "languageScopeLoader"
        anchors.fill: parent
        sourceComponent: scope.content
    }

    Connections {
        target: Translator
        function onCurrentLanguageChanged() {
            loader.active = false
            loader.active = true
        }
    }
}
