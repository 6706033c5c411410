#include "screens/fonts.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

namespace tarnwick {

bool loadPublicSans(const QStringList& folders) {
    for (const QString& folder : folders) {
        const QDir dir(folder);
        const QStringList files = dir.entryList({QStringLiteral("PublicSans-*.ttf")}, QDir::Files);
        bool added = false;
        for (const QString& file : files)
            added = QFontDatabase::addApplicationFont(dir.filePath(file)) >= 0 || added;
        if (added) return true;
    }
    return false;
}

QStringList fontFamilyChain(const QString& language) {
    QStringList chain{QStringLiteral("Public Sans")};
    if (language == QLatin1String("ur")) chain << QStringLiteral("Noto Nastaliq Urdu");
    chain << QStringLiteral("Noto Sans Arabic") << QStringLiteral("Noto Sans Bengali")
          << QStringLiteral("Noto Sans Devanagari");
    if (language == QLatin1String("zh"))
        chain << QStringLiteral("Noto Sans CJK SC");
    else if (language == QLatin1String("ko"))
        chain << QStringLiteral("Noto Sans CJK KR");
    chain << QStringLiteral("Noto Sans CJK JP") << QStringLiteral("Noto Sans");
    return chain;
}

void applyApplicationFont(const QString& language) {
    QFont font = QGuiApplication::font();
    font.setFamilies(fontFamilyChain(language));
    QGuiApplication::setFont(font);
}

}  // namespace tarnwick
