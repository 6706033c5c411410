/*
 * Connects a Translator to QML: calls from QML are converted between Qt and standard strings and
 * passed on, and a language change comes back through an observer. That observer first brings Qt's
 * own side into line and only then tells QML to read its bindings again. The factory builds
 * nothing and returns the adapter constructed last, so one must exist before the engine asks for
 * it.
 */
#include "l10n/translator_adapter.h"

#include <QPointer>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJSValueIterator>
#include <QLibraryInfo>
#include <QLocale>
#include <QQmlEngine>
#include <QTranslator>
#include <QVariantMap>


namespace tarnwick {

namespace {
TranslatorAdapter* gInstance = nullptr;
}

TranslatorAdapter::TranslatorAdapter(Translator& translator, QQmlEngine* engine, QObject* parent)
    : QObject(parent), translator_(translator), engine_(engine) {
    // The callback holds a bare this, so the destructor has to unregister it, and the translator
    // must outlive the adapter.
    observer_ = translator_.addObserver([this] {
        syncQtSide();
        emit currentLanguageChanged();
    });
    gInstance = this;
}

TranslatorAdapter::~TranslatorAdapter() {
    translator_.removeObserver(observer_);
    if (qtTranslator_) QCoreApplication::removeTranslator(qtTranslator_.get());
    // A later adapter may have taken the slot; its registration stays.
    if (gInstance == this) gInstance = nullptr;
}

TranslatorAdapter* TranslatorAdapter::instance() { return gInstance; }

TranslatorAdapter* TranslatorAdapter::create(QQmlEngine*, QJSEngine*) {
    // Without this the engine would own the singleton and delete an object that C++ code owns.
    QJSEngine::setObjectOwnership(gInstance, QJSEngine::CppOwnership);
    return gInstance;
}

QVariantList TranslatorAdapter::languages() const {
    QVariantList list;
    for (const auto& option : SupportedLanguages) {
        list << QVariantMap{{"code", QString::fromUtf8(option.code.data(), qsizetype(option.code.size()))},
                            {"nativeName", QString::fromUtf8(option.nativeName.data(), qsizetype(option.nativeName.size()))},
                            {"rightToLeft", option.rightToLeft}};
    }
    return list;
}

QString TranslatorAdapter::trTableTitle(const QString& title) const {
    return QString::fromStdString(translator_.translateIn(kTableTitleContext, title.toStdString()));
}

QString TranslatorAdapter::tr(const QString& text, const QJSValue& placeholders) const {
    Placeholders filled;
    // The default argument is undefined, not an object, and leaves the list empty; {n: 3} gives
    // the pair "n", "3".
    if (placeholders.isObject()) {
        QJSValueIterator it(placeholders);
        while (it.hasNext()) {
            it.next();
            filled.emplace_back(it.name().toStdString(), it.value().toString().toStdString());
        }
    }
    return QString::fromStdString(translator_.translate(text.toStdString(), filled));
}

void TranslatorAdapter::setLanguage(const QString& code) {
    // Queued: the switch rebuilds the whole tree, and the menu entry that
    // asked for it must finish its handler before it is destroyed.
    QMetaObject::invokeMethod(
        this,
        [this, language = code.toStdString()] {
            // Loading may finish after the adapter is gone, hence the guarded pointer. The signal
            // carries the language in force by then, not the code asked for.
            QPointer<TranslatorAdapter> self(this);
            translator_.setLanguage(language, [self] {
                if (self) emit self->languageChosen(self->currentLanguage());
            });
        },
        Qt::QueuedConnection);
}

void TranslatorAdapter::syncQtSide() {
    const QString code = currentLanguage();
    const QLocale locale(code);
    QLocale::setDefault(locale);
    if (engine_) engine_->setUiLanguage(code);

    // Qt's own texts (dialog buttons, text-editing menus) where Qt ships them.
    if (qtTranslator_) {
        // Removed first, so that English, or a language without a Qt file, falls back to Qt's
        // built-in English texts.
        QCoreApplication::removeTranslator(qtTranslator_.get());
        qtTranslator_.reset();
    }
    if (code != QLatin1String("en")) {
        auto qt = std::make_unique<QTranslator>();
        if (qt->load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(qt.get());
            // Installing does not transfer ownership; the member keeps the translator alive while
            // Qt uses it.
            qtTranslator_ = std::move(qt);
        }
    }
    // Without a GUI application there is no layout direction to set, and languageApplied is not
    // sent either.
    if (qGuiApp) {
        QGuiApplication::setLayoutDirection(rightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        emit languageApplied(code);
    }
    if (translator_.localisationStarted() != lastStarted_) {
        lastStarted_ = translator_.localisationStarted();
        emit localisationStartedChanged();
    }
}

}  // namespace tarnwick
