#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWindow>

#include <functional>
#include <string>

#include "core/platform_services.h"
#include "tarnwick_channels.h"

class QFileDialog;
class QNetworkAccessManager;

namespace tarnwick {


// Sends one message on a plug-in channel; `reply` runs exactly once.
using ChannelSender = std::function<void(const std::string& channel, const std::string& method,
                                         const std::string& argument,
                                         std::function<void(bool ok, std::string text)> reply)>;


// Dialogs and the network from Qt; the settings store and the URL opener
// through the host's plug-in channels; packaged files from the first of
// `assetRoots` that has them.
class QtPlatformServices final : public PlatformServices {
public:
    QtPlatformServices(ChannelSender sender, QStringList assetRoots);
    ~QtPlatformServices() override;

    void pickFileToOpen(const std::vector<std::string>& extensions, PickDone done) override;
    void saveFileAs(const std::string& suggestedName, std::string bytes, SaveDone done) override;
    void setSaveFolder(const std::string& folder) override;
    void openExternal(const std::string& url) override;
    std::unique_ptr<SettingsStore> settingsStore() override;
    void fetchText(const std::string& url, FetchDone done) override;
    void loadAssetText(const std::string& path, AssetDone done) override;
    std::vector<std::string> preferredLocales() override;

    // The application's window: the open and save dialogs belong to it and
    // hold it while they are up.
    void setDialogOwner(QWindow* owner) { dialogOwner_ = owner; }

    // The charset a Content-Type header names, or "" when it names none.
    static QByteArray charsetOf(const QByteArray& contentType);
    // Body bytes as UTF-8, decoded by `charset`; Latin-1 when empty or unknown.
    static std::string decodeBody(const QByteArray& body, const QByteArray& charset);

private:
    // Makes `dialog` modal to the owner window, when there is one.
    void holdOwner(QFileDialog* dialog) const;
    // The folder the save dialog opens in now.
    QString saveFolder() const;

    ChannelSender sender_;
    QStringList assetRoots_;
    QPointer<QWindow> dialogOwner_;
    QString saveFolder_;  // "" until a file is loaded: the documents folder
    QHash<QString, QByteArray> assetCache_;  // read once per process
    QNetworkAccessManager* network_ = nullptr;
};

}  // namespace tarnwick
