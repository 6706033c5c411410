#include "screens/system_color_scheme.h"

#ifdef Q_OS_WIN

#include <windows.h>

#include <QCoreApplication>

namespace tarnwick {

bool windowsAppsUseDarkTheme() {
    DWORD value = 1;
    DWORD size = sizeof value;
    const LSTATUS status =
        RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    return status == ERROR_SUCCESS && value == 0;
}

SystemColorScheme::SystemColorScheme(QObject* parent) : QObject(parent), dark_(windowsAppsUseDarkTheme()) {
    // The host passes its top-level broadcasts on to the view's window, where
    // Qt offers every message to the application's native filters.
    if (auto* app = QCoreApplication::instance()) app->installNativeEventFilter(this);
}

SystemColorScheme::~SystemColorScheme() {
    if (auto* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

void SystemColorScheme::refresh() { setDark(windowsAppsUseDarkTheme()); }

bool SystemColorScheme::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "windows_generic_MSG" || message == nullptr) return false;
    const MSG* msg = static_cast<const MSG*>(message);
    if (msg->message != WM_SETTINGCHANGE || msg->lParam == 0) return false;
    if (lstrcmpiW(reinterpret_cast<const wchar_t*>(msg->lParam), L"ImmersiveColorSet") == 0) refresh();
    return false;  // Qt handles the message as well
}

void SystemColorScheme::setDark(bool dark) {
    if (dark == dark_) return;
    dark_ = dark;
    emit changed();
}

}  // namespace tarnwick

#else

#include <QDBusArgument>
#include <QDBusMessage>

namespace tarnwick {

namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");
// The first frame waits for this read; a portal that hangs must not hold
// the window back for long.
constexpr int kReadTimeoutMs = 800;
}  // namespace

int colorSchemeValue(const QVariant& value) {
    QVariant v = value;
    for (int depth = 0; depth < 4; ++depth) {
        if (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>()) {
            v = qvariant_cast<QDBusVariant>(v).variant();
            continue;
        }
        if (v.userType() == qMetaTypeId<QDBusArgument>()) {
            const auto arg = qvariant_cast<QDBusArgument>(v);
            if (arg.currentType() == QDBusArgument::VariantType) {
                QDBusVariant inner;
                arg >> inner;
                v = inner.variant();
                continue;
            }
            return -1;
        }
        break;
    }
    bool ok = false;
    const uint number = v.toUInt(&ok);
    return ok ? int(number) : -1;
}

SystemColorScheme::SystemColorScheme(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {
    if (!bus_.isConnected()) return;
    // QtDBus matches the slot's parameter types by name; a type not yet
    // registered in this process makes the subscription fail silently.
    qRegisterMetaType<QDBusVariant>();
    // Any sender: the portal's unique name changes when it restarts, and
    // tracking the owner of its well-known name misses early signals.
    bus_.connect(QString(), kPath, kInterface, QStringLiteral("SettingChanged"), this,
                 SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    call << kGroup << kKey;
    const QDBusMessage reply = bus_.call(call, QDBus::Block, kReadTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        dark_ = colorSchemeValue(reply.arguments().first()) == 1;
}

void SystemColorScheme::onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
    if (group != kGroup || key != kKey) return;
    setDark(colorSchemeValue(value.variant()) == 1);
}

void SystemColorScheme::setDark(bool dark) {
    if (dark == dark_) return;
    dark_ = dark;
    emit changed();
}

}  // namespace tarnwick

#endif
