import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tarnwick

// The application root: the language scope around the page stack. The
// scope rebuilds everything below it when the language changes; the
// controller, and with it the files, options and results, stays.
LanguageScope {
    id: root
    objectName: "root"

    // The application's own name for assistive technology. The window keeps
    // the short title: Qt would append a display name to it. No application
    // role here: the bridge would answer the window's only child with the
    // application itself, and the tree would loop.
    readonly property string applicationTitle: "Tarnwick \u2013 korvane"
    Accessible.name: applicationTitle

    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    Material.background: Theme.pageBackground
    Material.foreground: Theme.onSurface

    // A chosen language is announced once the tree has been rebuilt in it.
    Connections {
        target: Translator
        function onLanguageChosen(code) {
            const languages = Translator.languages
            for (let i = 0; i < languages.length; ++i)
                if (languages[i].code === code) announcer.say(languages[i].nativeName)
        }
    }
    Announcer {
        id: announcer
    }

    content: Component {
        StackView {
            id: stack
            objectName: "stack"
            initialItem: ToolPage {}
        }
    }
}
