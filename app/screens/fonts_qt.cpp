#include "screens/fonts.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QtQuickTemplates2/private/qquicktheme_p.h>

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
    const QStringList families = fontFamilyChain(language);
    QFont font = QGuiApplication::font();
    font.setFamilies(families);
    QGuiApplication::setFont(font);
    // The controls take their fonts from the style's theme, which copied the
    // application font once, when the controls were first loaded; a later
    // language would otherwise keep the first one's script fonts (Urdu's
    // Nastaliq for Arabic, Naskh for Urdu).
    QQuickTheme* theme = QQuickTheme::instance();
    if (!theme) return;
    for (int scope = QQuickTheme::System; scope <= QQuickTheme::Tumbler; ++scope) {
        QFont themed = QQuickTheme::font(static_cast<QQuickTheme::Scope>(scope));
        themed.setFamilies(families);
        theme->setFont(static_cast<QQuickTheme::Scope>(scope), themed);
    }
}

}  // namespace tarnwick
