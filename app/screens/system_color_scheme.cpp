#include "screens/system_color_scheme.h"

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
