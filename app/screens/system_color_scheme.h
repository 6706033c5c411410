#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>

namespace tarnwick {

// Whether the desktop prefers dark colours, from the desktop portal's
// org.freedesktop.appearance color-scheme (1 = prefer dark), read once and
// then followed through SettingChanged. No portal: light.
class SystemColorScheme : public QObject {
    Q_OBJECT
public:
    explicit SystemColorScheme(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

    bool prefersDark() const { return dark_; }

signals:
    void changed();

private slots:
    void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void setDark(bool dark);

    QDBusConnection bus_;
    bool dark_ = false;
};

// The portal's value as a number, unwrapping the variant layers that
// different portal versions add; -1 when it is not a number.
int colorSchemeValue(const QVariant& value);

}  // namespace tarnwick
