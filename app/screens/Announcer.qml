import QtQuick
import Tarnwick

// What a screen reader says without the focus moving: the file that was
// read, the outcome of a run, the language now in use. Each message is a
// notification that appears, which screen readers speak politely; it is
// drawn nowhere. It lives outside the tree a language change rebuilds.
Item {
    id: announcer
    objectName: "announcer"

    property string message

    // Speaks `text`, also when it is the same as the last message: the
    // notification is hidden first and shown again once the name is set.
    function say(text) {
        visible = false
        message = text
        Qt.callLater(() => { announcer.visible = message !== "" })
    }

    // The first two sentences of a run's summary: the counts, without the
    // notes that follow them.
    function firstSentences(text, count) {
        let end = 0
        for (let found = 0; found < count; ++found) {
            const next = text.slice(end).search(/[.!?\u3002\u06d4\u0964](\s|$)/)
            if (next < 0) return text
            end += next + 1
        }
        return text.slice(0, end).trim()
    }

    visible: false
    width: 1
    height: 1
    Accessible.role: Accessible.Notification
    Accessible.name: message

    Connections {
        target: Controller
        function onInputLoaded(inputId) {
            announcer.say(Translator.tr("{file}, {count} rows", {
                "file": Controller.inputFileName(inputId),
                "count": String(Controller.inputRowCount(inputId))
            }))
        }
        function onRunFinished(ok) {
            if (ok && Controller.hasOutcome) announcer.say(announcer.firstSentences(Translator.tr(Controller.summary), 2))
        }
    }
}
