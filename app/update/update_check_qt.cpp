/*
 * Connects the version check to the running application: a QML object names a product, the
 * process's one checker fetches that product's version file, and a newer version comes back
 * through the object's properties. Settings and checker sit in two process-wide pointers filled on
 * first use, and the checker takes copies from the settings when it is made. A request waits until
 * the object is complete and has a product. The fetch callback runs at most once, whether the
 * answer, the time limit or an exception comes first.
 */
#include "update/update_check.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <memory>

#include "core/platform_services.h"

#ifndef TARNWICK_DOWNLOAD_BASE_URL
#error "TARNWICK_DOWNLOAD_BASE_URL is a build setting (cmake -DTARNWICK_DOWNLOAD_BASE_URL=https://…/downloads/)"
#endif

namespace tarnwick {

namespace {

std::unique_ptr<UpdateSettings> gSettings;
std::unique_ptr<UpdateChecker> gChecker;

// One GET through the platform, cut off after the limit. Whichever comes
// first, the answer or the limit, decides; the other is ignored.
void fetchWithLimit(const std::string& url, std::function<void(std::optional<UpdateChecker::Response>)> done) {
    const UpdateSettings& settings = processUpdateSettings();
    if (settings.fixedAnswer) {
        done(UpdateChecker::Response{200, *settings.fixedAnswer});
        return;
    }
    PlatformServices* services = platformServices();
    if (!services) {
        done(std::nullopt);
        return;
    }
    using Done = std::function<void(std::optional<UpdateChecker::Response>)>;
    // The timer and the answer share this one callback through the pointer, so emptying it on one
    // path is seen by the other.
    auto pending = std::make_shared<Done>(std::move(done));
    auto settle = [pending](std::optional<UpdateChecker::Response> response) {
        if (!*pending) return;
        // Emptied before the call, so a second settle, even from inside d, finds nothing to do. A
        // moved-from std::function need not be empty, hence the explicit nullptr.
        Done d = std::move(*pending);
        *pending = nullptr;
        d(std::move(response));
    };
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setSingleShot(true);
    // An answer may come after the timer has deleted itself; the guard is null by then.
    QPointer<QTimer> guard(timer);
    QObject::connect(timer, &QTimer::timeout, timer, [settle, timer] {
        timer->deleteLater();
        settle(std::nullopt);
    });
    timer->start(settings.timeoutMs);
    try {
        services->fetchText(url, [settle, guard](std::optional<FetchedText> fetched) {
            if (guard) guard->deleteLater();
            if (!fetched) {
                settle(std::nullopt);
                return;
            }
            settle(UpdateChecker::Response{fetched->status, std::move(fetched->body)});
        });
    } catch (...) {
        // The timer keeps running after an exception; when it fires it finds the callback used up
        // and only deletes itself.
        settle(std::nullopt);
    }
}

}  // namespace

UpdateSettings defaultUpdateSettings() {
    UpdateSettings settings;
    settings.downloadBaseUrl = TARNWICK_DOWNLOAD_BASE_URL;
    settings.suffix = installerSuffix();
    const QByteArray answer = qgetenv("TARNWICK_UPDATE_ANSWER");
    if (!answer.isEmpty()) {
        settings.fixedAnswer = answer.toStdString();
        // The dialog needs an installer to offer, also where none exists.
        if (!settings.suffix) settings.suffix = "-setup.exe";
    }
    return settings;
}

const UpdateSettings& processUpdateSettings() {
    if (!gSettings) gSettings = std::make_unique<UpdateSettings>(defaultUpdateSettings());
    return *gSettings;
}

void setUpdateSettingsForTesting(UpdateSettings settings) {
    gSettings = std::make_unique<UpdateSettings>(std::move(settings));
    // The old checker holds copies of the previous address and suffix, so the next use must build
    // a new one.
    gChecker.reset();
}

UpdateChecker& processUpdateChecker() {
    if (!gChecker) {
        const UpdateSettings& settings = processUpdateSettings();
        gChecker = std::make_unique<UpdateChecker>(&fetchWithLimit, settings.downloadBaseUrl, settings.suffix);
    }
    return *gChecker;
}

void UpdateCheck::setProduct(const QString& product) {
    if (product == product_) return;
    product_ = product;
    emit productChanged();
    if (complete_) ask();
}

void UpdateCheck::componentComplete() {
    complete_ = true;
    ask();
}

void UpdateCheck::ask() {
    if (product_.isEmpty() || product_ == asked_) return;
    asked_ = product_;
    QPointer<UpdateCheck> self(this);
    processUpdateChecker().checkForUpdate(product_.toStdString(), [self](const UpdateChecker::Result& result) {
        // The QML object may be destroyed while the request is pending. With no newer version,
        // finished() is not emitted.
        if (!self || !result) return;
        self->version_ = QString::fromStdString(*result);
        emit self->finished();
    });
}

void UpdateCheck::downloadUpdate() const {
    const UpdateSettings& settings = processUpdateSettings();
    PlatformServices* services = platformServices();
    if (!services || !settings.suffix || product_.isEmpty()) return;
    services->openExternal(installerUrl(settings.downloadBaseUrl, product_.toStdString(), *settings.suffix));
}

bool UpdateCheck::takeOpenAtStart() const {
    static bool taken = false;
    if (taken || qEnvironmentVariableIntValue("TARNWICK_OPEN_UPDATE_DIALOG") != 1) return false;
    taken = true;
    return true;
}

}  // namespace tarnwick
