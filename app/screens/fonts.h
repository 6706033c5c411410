#pragma once

#include <QString>
#include <QStringList>

namespace tarnwick {

// Adds the Public Sans files of the first folder that has them; returns
// whether any was added.
bool loadPublicSans(const QStringList& folders);

// The one application-wide family chain: Public Sans for Latin text, then
// Noto for the scripts it lacks. Urdu puts Nastaliq ahead of Naskh, and the
// CJK face matches the language so shared Han characters take its shapes.
QStringList fontFamilyChain(const QString& language);

// Makes the chain the application font. Items never set font.family
// themselves, or the chain would break for them.
void applyApplicationFont(const QString& language);

}  // namespace tarnwick
