import QtQuick
import QtQuick.Controls
import Tarnwick

// A wrapped paragraph of running text. The two right-to-left languages are
// written in Arabic script, whose fonts carry line metrics about half again
// as tall as Public Sans; their lines are set closer, at the spacing that
// script is usually read at, instead of looking double-spaced. Urdu's
// Nastaliq climbs and descends further than Naskh and keeps more room.
Label {
    // The spacing in Latin text, as a multiple of the font's own line height.
    property real spacing: 1.15

    lineHeight: Translator.currentLanguage === "ur" ? spacing * 0.9 : Translator.rightToLeft ? spacing * 0.7 : spacing
    wrapMode: Text.Wrap
}
