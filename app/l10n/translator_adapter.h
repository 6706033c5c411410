#pragma once

#include <QJSValue>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "l10n/translator.h"

class QQmlEngine;
class QJSEngine;
class QTranslator;

namespace tarnwick {

// The process-wide Translator as QML sees it (`Translator.tr("Sample")`).
// It also keeps the Qt side in step with the language: Qt's own component
// translations, the default locale, the layout direction and the font chain,
// all updated before `currentLanguageChanged` so the rebuilt tree sees them.
class TranslatorAdapter : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Translator)
    QML_SINGLETON

    Q_PROPERTY(QString currentLanguage READ currentLanguage NOTIFY currentLanguageChanged)
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY currentLanguageChanged)
    Q_PROPERTY(bool localisationStarted READ localisationStarted NOTIFY localisationStartedChanged)
    Q_PROPERTY(QVariantList languages READ languages CONSTANT)
    // Screenshot hook (TARNWICK_OPEN_LANGUAGE_MENU=1): the picker opens its menu once built.
    Q_PROPERTY(bool openMenuAtStart READ openMenuAtStart CONSTANT)

public:
    explicit TranslatorAdapter(Translator& translator, QQmlEngine* engine = nullptr, QObject* parent = nullptr);
    ~TranslatorAdapter() override;

    static TranslatorAdapter* instance();
    static TranslatorAdapter* create(QQmlEngine*, QJSEngine*);

    QString currentLanguage() const { return QString::fromStdString(translator_.currentLanguage()); }
    bool rightToLeft() const { return translator_.currentOption().rightToLeft; }
    bool localisationStarted() const { return translator_.localisationStarted(); }
    QVariantList languages() const;
    bool openMenuAtStart() const { return qEnvironmentVariableIntValue("TARNWICK_OPEN_LANGUAGE_MENU") == 1; }

    // English text in, display text out; `placeholders` is a JS object whose
    // members are filled in their written order.
    Q_INVOKABLE QString tr(const QString& text, const QJSValue& placeholders = QJSValue()) const;
    // A result table's title (see trTableTitle).
    Q_INVOKABLE QString trTableTitle(const QString& title) const;
    Q_INVOKABLE void setLanguage(const QString& code);

    // Applies the Qt side of the current language; called on every change
    // and once after restoreLanguage.
    void syncQtSide();

signals:
    // Qt's side follows the language `code` now (locale, Qt's texts, layout
    // direction); sent before currentLanguageChanged, while nothing has been
    // drawn in the new language yet.
    void languageApplied(const QString& code);
    void currentLanguageChanged();
    void localisationStartedChanged();
    // A language the user chose (setLanguage) is in force and drawn.
    void languageChosen(const QString& code);

private:
    Translator& translator_;
    QQmlEngine* engine_ = nullptr;
    Translator::ObserverId observer_ = 0;
    std::unique_ptr<QTranslator> qtTranslator_;
    bool lastStarted_ = false;
};

}  // namespace tarnwick
