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

    content: Component {
        StackView {
            id: stack
            objectName: "stack"
            initialItem: ToolPage {}
        }
    }
}
