// The font engine, chosen before the application object exists.
#pragma once

#include <QtGlobal>

namespace tarnwick::engine {

// Public Sans comes as one file per weight. Windows' font system files most
// of those weights under families of their own ("Public Sans Black", "Public
// Sans SemiBold"), and Qt's Windows font database then draws the normal
// weight from the Black file and the semibold one from Bold (seen under
// Wine: body text came out bold). FreeType reads the files as one family with
// each file's own weight, as fontconfig does on Linux. A platform chosen by
// the user's own QT_QPA_PLATFORM is left alone.
inline void chooseFontEngine() {
#ifdef Q_OS_WIN
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "windows:fontengine=freetype");
#endif
}

}  // namespace tarnwick::engine
