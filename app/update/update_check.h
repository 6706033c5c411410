#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string>

#include "update/version.h"

namespace tarnwick {

// Where and how the process asks for a newer version.
struct UpdateSettings {
    std::string downloadBaseUrl;            // https://…/downloads/
    std::optional<std::string> suffix;      // none: this platform has no installer, so no request
    int timeoutMs = kUpdateTimeoutMs;
    std::optional<std::string> fixedAnswer; // screenshots: answer 200 with this body, no network
};

// The build's download folder, this platform's installer suffix and the
// 6-second limit. TARNWICK_UPDATE_ANSWER (screenshots only) makes the check
// answer with that text instead of asking the network.
UpdateSettings defaultUpdateSettings();

// The process's one checker: one request per product, whatever the number
// of rebuilds of the interface. Made on first use from the settings.
UpdateChecker& processUpdateChecker();
const UpdateSettings& processUpdateSettings();
// Tests: replaces the settings; only before the first check.
void setUpdateSettingsForTesting(UpdateSettings settings);

// The header's view of the check for one product. Asks the process's checker
// once the QML object is complete; a rebuilt one gets the recorded result.
class UpdateCheck : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString product READ product WRITE setProduct NOTIFY productChanged)
    Q_PROPERTY(bool available READ available NOTIFY finished)
    Q_PROPERTY(QString version READ version NOTIFY finished)
    Q_PROPERTY(QString currentVersion READ currentVersion CONSTANT)

public:
    explicit UpdateCheck(QObject* parent = nullptr) : QObject(parent) {}

    QString product() const { return product_; }
    void setProduct(const QString& product);
    bool available() const { return !version_.isEmpty(); }
    QString version() const { return version_; }
    QString currentVersion() const { return QString::fromLatin1(kAppVersion); }

    // Hands the installer's address to the system's browser, unawaited.
    Q_INVOKABLE void downloadUpdate() const;
    // Screenshot hook (TARNWICK_OPEN_UPDATE_DIALOG=1): true once per process,
    // so the first header that shows the button opens its dialog.
    Q_INVOKABLE bool takeOpenAtStart() const;

    void classBegin() override {}
    void componentComplete() override;

signals:
    void productChanged();
    void finished();

private:
    void ask();

    bool complete_ = false;
    QString asked_;
    QString product_;
    QString version_;
};

}  // namespace tarnwick
