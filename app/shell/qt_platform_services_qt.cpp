/*
 * Carries out the program's requests to the desktop: file dialogs, saving, web fetches, packaged
 * files, settings and the system's languages. Results come back through callbacks. Dialogs and
 * fetches return at once and answer from a finished signal, settings answer when the channel
 * replies, and asset loads call back before they return. Both dialogs take the same path:
 * holdOwner() ties them to the window and colours them, the caller sets mode and handler, and
 * openDialog() shows them last. The network manager and the asset cache are shared by later calls
 * on the same object.
 */
#include "shell/qt_platform_services.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPalette>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QWindow>

#include <stdexcept>

#include "core/file_path.h"
#include "core/local_file.h"
#include "screens/theme.h"

namespace tarnwick {

namespace {

// Holds its own copy of the sender, so a store does not depend on the services object that made
// it.
class ChannelSettingsStore final : public SettingsStore {
public:
    explicit ChannelSettingsStore(ChannelSender sender) : sender_(std::move(sender)) {}
    void read(const std::string& key, std::function<void(std::optional<std::string>)> done) override {
        sender_(kSettingsStoreChannel, "read", key, [done = std::move(done)](bool ok, std::string text) {
            // A failed reply becomes nullopt, while a successful reply with empty text stays an
            // empty string, so callers can tell the two apart.
            if (ok)
                done(std::move(text));
            else
                done(std::nullopt);
        });
    }
    void write(const std::string& key, const std::string& value, std::function<void(bool)> done) override {
        // A channel message has a single string argument, so key and value travel together as
        // JSON, such as {"key":"a","value":"b"}; read() sends its key bare.
        QJsonObject request{{"key", QString::fromStdString(key)}, {"value", QString::fromStdString(value)}};
        const auto argument = QJsonDocument(request).toJson(QJsonDocument::Compact).toStdString();
        sender_(kSettingsStoreChannel, "write", argument, [done = std::move(done)](bool ok, std::string) {
            if (done) done(ok);
        });
    }

private:
    ChannelSender sender_;
};

// Qt's own file dialog, shown where the desktop offers none of its own, in
// the page's colours: a light dialog over the dark page would glare.
void dressLikeThePage(QFileDialog* dialog) {
    // Without a Theme the dialog keeps Qt's default palette. The colours are read once, so a theme
    // change while the dialog is up does not reach it.
    if (const Theme* theme = Theme::instance()) {
        QPalette palette = dialog->palette();
        const auto set = [&palette](QPalette::ColorRole role, const QColor& colour) {
            palette.setColor(QPalette::All, role, colour);
        };
        set(QPalette::Window, theme->pageBackground());
        set(QPalette::WindowText, theme->onSurface());
        set(QPalette::Base, theme->surface());
        set(QPalette::AlternateBase, theme->surfaceVariant());
        set(QPalette::Text, theme->onSurface());
        set(QPalette::PlaceholderText, theme->onSurfaceVariant());
        set(QPalette::Button, theme->surface());
        set(QPalette::ButtonText, theme->onSurface());
        set(QPalette::Highlight, theme->primary());
        set(QPalette::HighlightedText, theme->onPrimary());
        set(QPalette::ToolTipBase, theme->surface());
        set(QPalette::ToolTipText, theme->onSurface());
        set(QPalette::Link, theme->primary());
        // These follow the calls above because those set every colour group, Disabled included,
        // and would overwrite the outline colour.
        palette.setColor(QPalette::Disabled, QPalette::Text, theme->outline());
        palette.setColor(QPalette::Disabled, QPalette::ButtonText, theme->outline());
        palette.setColor(QPalette::Disabled, QPalette::WindowText, theme->outline());
        dialog->setPalette(palette);
    }
}

// Opens Qt's own dialog in front of its owner. Its style draws a right-to-left
// button's icon in the middle and pushes the label off the button's edge
// ("Open" and "Cancel" in Arabic lose half their letters), so in a
// right-to-left language the buttons carry their words only. The buttons
// are made anew by each change of mode, so this comes last.
void openDialog(QFileDialog* dialog) {
    if (dialog->layoutDirection() == Qt::RightToLeft)
        for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>())
            for (QAbstractButton* button : box->buttons()) button->setIcon(QIcon());
    // Returns at once; the outcome arrives through the finished signal, so handlers must be
    // connected before this call.
    dialog->open();
}

}  // namespace

QtPlatformServices::QtPlatformServices(ChannelSender sender, QStringList assetRoots)
    : sender_(std::move(sender)), assetRoots_(std::move(assetRoots)) {}

// Replies are children of the manager, so requests still running are destroyed with it.
QtPlatformServices::~QtPlatformServices() { delete network_; }

void QtPlatformServices::holdOwner(QFileDialog* dialog) const {
    dialog->setWindowModality(Qt::WindowModal);
    dressLikeThePage(dialog);
    // A QPointer, so this also covers an owner window that has been destroyed since it was set.
    // Modality and palette are already in place by then.
    if (!dialogOwner_) return;
    // The dialog's own window, created now so that it can be given its
    // owner: Qt's dialog and the system's both stay in front of that window
    // and keep input from it until they close.
    dialog->winId();
    dialog->windowHandle()->setTransientParent(dialogOwner_);
}

void QtPlatformServices::pickFileToOpen(const std::vector<std::string>& extensions, PickDone done) {
    auto* dialog = new QFileDialog(nullptr, QStringLiteral("Select File"));
    holdOwner(dialog);
    // The dialog has no parent to free it, so closing it has to.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    QStringList patterns;
    for (const auto& ext : extensions) patterns << QStringLiteral("*.") + QString::fromStdString(ext);
    // All patterns form one filter: "csv" and "txt" become "*.csv *.txt". Extensions are expected
    // without their dot.
    dialog->setNameFilter(patterns.join(' '));
    auto shared = std::make_shared<PickDone>(std::move(done));
    // finished fires for accepting and cancelling alike, so the caller gets an answer either way:
    // a file, or null when nothing was chosen.
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, shared](int result) {
        const QStringList files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty())
            (*shared)(std::make_unique<LocalFile>(pathFromUtf8(files.first().toStdString())));
        else
            (*shared)(nullptr);
    });
    openDialog(dialog);
}

void QtPlatformServices::saveFileAs(const std::string& suggestedName, std::string bytes, SaveDone done) {
    auto* dialog = new QFileDialog(nullptr, QStringLiteral("Save File"));
    holdOwner(dialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // Qt asks before replacing a file unless told not to; say it anyway.
    dialog->setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog->setDirectory(saveFolder());
    dialog->selectFile(QString::fromStdString(suggestedName));
    auto shared = std::make_shared<SaveDone>(std::move(done));
    // The bytes must outlive this function, since they are written only after the user accepts.
    // The shared pointer keeps them alive without copying them along with the handler.
    auto payload = std::make_shared<std::string>(std::move(bytes));
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, shared, payload](int result) {
        const QStringList files = dialog->selectedFiles();
        // Three outcomes reach the caller: no path and no error for a cancel, a path with an error
        // for a failed write, and a path alone for success.
        if (result != QDialog::Accepted || files.isEmpty()) {
            (*shared)(std::nullopt, nullptr);
            return;
        }
        const QString path = files.first();
        // QSaveFile writes to a temporary file and replaces the target only in commit(). If
        // opening, writing or a short write fails, commit() is skipped and an existing file keeps
        // its old contents.
        QSaveFile file(path);
        const bool ok = file.open(QIODevice::WriteOnly) &&
                        file.write(payload->data(), static_cast<qint64>(payload->size())) ==
                            static_cast<qint64>(payload->size()) &&
                        file.commit();
        if (!ok) {
            (*shared)(QDir::toNativeSeparators(path).toStdString(),
                      std::make_exception_ptr(std::runtime_error(file.errorString().toStdString())));
            return;
        }
        (*shared)(path.toStdString(), nullptr);
    });
    openDialog(dialog);
}

void QtPlatformServices::setSaveFolder(const std::string& folder) {
    saveFolder_ = QDir::fromNativeSeparators(QString::fromStdString(folder));
}

// The folder is checked at each call because it may have been removed since it was set. The
// documents folder comes next, then the home folder.
QString QtPlatformServices::saveFolder() const {
    // The program's own folder (the working directory a Windows shortcut
    // gives) is never a place for a user's exports.
    if (!saveFolder_.isEmpty() && QFileInfo(saveFolder_).isDir()) return saveFolder_;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void QtPlatformServices::openExternal(const std::string& url) {
    sender_(kUrlLauncherChannel, "open", url, [](bool, std::string) {});
}

std::unique_ptr<SettingsStore> QtPlatformServices::settingsStore() {
    return std::make_unique<ChannelSettingsStore>(sender_);
}

QByteArray QtPlatformServices::charsetOf(const QByteArray& contentType) {
    for (const QByteArray& part : contentType.split(';')) {
        const QByteArray item = part.trimmed();
        if (item.toLower().startsWith("charset=")) {
            QByteArray value = item.mid(8).trimmed();
            // A lone quote both starts and ends with a quote, hence the length check. For
            // text/html; charset="utf-8" the item loses its first 8 characters, then its quotes,
            // leaving utf-8.
            if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) value = value.mid(1, value.size() - 2);
            return value;
        }
    }
    return {};
}

std::string QtPlatformServices::decodeBody(const QByteArray& body, const QByteArray& charset) {
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid()) {
            const QString text = decoder.decode(body);
            return text.toStdString();
        }
    }
    // Latin-1 gives every byte a character, so this fallback cannot fail: byte 0xE9 becomes é, two
    // bytes in UTF-8.
    return QString::fromLatin1(body).toStdString();
}

void QtPlatformServices::fetchText(const std::string& url, FetchDone done) {
    if (!network_) network_ = new QNetworkAccessManager;
    QNetworkRequest request(QUrl(QString::fromStdString(url)));
    QNetworkReply* reply = network_->get(request);
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
        // Deferred, because the reply is still emitting its own signal and is read below.
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // No status means no HTTP response arrived, for example when the host was not found. A 404
        // does have one and is passed on with its body.
        if (!status.isValid()) {
            done(std::nullopt);
            return;
        }
        FetchedText fetched;
        fetched.status = status.toInt();
        fetched.body = decodeBody(reply->readAll(), charsetOf(reply->header(QNetworkRequest::ContentTypeHeader)
                                                                  .toString()
                                                                  .toLatin1()));
        done(std::move(fetched));
    });
}

void QtPlatformServices::loadAssetText(const std::string& path, AssetDone done) {
    const QString key = QString::fromStdString(path);
    // The cache is keyed by the requested path, not by root, so a file found once keeps its
    // contents even if the disk changes.
    if (auto cached = assetCache_.constFind(key); cached != assetCache_.constEnd()) {
        done(cached->toStdString());
        return;
    }
    for (const QString& root : assetRoots_) {
        QFile file(root + QLatin1Char('/') + key);
        // A root that lacks the file is passed over, so earlier roots win. An empty file still
        // counts as found.
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QByteArray bytes = file.readAll();
        // Kept as the bytes were; the caller checks that they are UTF-8.
        std::string text = bytes.toStdString();
        // Stored before the callback runs, so a load of the same path from inside it is served
        // from the cache.
        assetCache_.insert(key, bytes);
        done(std::move(text));
        return;
    }
    // Misses are not cached; the next request for this path searches the roots again.
    done(std::nullopt);
}

std::vector<std::string> QtPlatformServices::preferredLocales() {
    std::vector<std::string> codes;
    for (const QString& name : QLocale::system().uiLanguages()) {
        std::string code = languageOfLocale(name.toStdString());
        // Keeps the system's order of preference. Several locales can reduce to one language code,
        // so only its first place is kept, and names that give no code are dropped.
        if (!code.empty() && std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
    }
    return codes;
}

}  // namespace tarnwick
