#pragma once

#include <QObject>

#ifdef Q_OS_WIN
#include <QAbstractNativeEventFilter>
#else
#include <QDBusConnection>
#include <QDBusVariant>
#endif

namespace tarnwick {

#ifdef Q_OS_WIN

// Whether Windows prefers dark colours for applications: AppsUseLightTheme
// = 0 under HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize,
// read once and again whenever Windows announces a new colour set
// (WM_SETTINGCHANGE "ImmersiveColorSet"). No value: light.
class SystemColorScheme : public QObject, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit SystemColorScheme(QObject* parent = nullptr);
    ~SystemColorScheme() override;

    bool prefersDark() const { return dark_; }
    // Reads the registry again; called on the announcement.
    void refresh();

signals:
    void changed();

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    void setDark(bool dark);

    bool dark_ = false;
};

// The registry's answer: true when AppsUseLightTheme is present and 0.
bool windowsAppsUseDarkTheme();

#else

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

#endif

}  // namespace tarnwick
