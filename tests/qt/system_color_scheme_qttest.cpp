// Dark mode from the desktop portal, against a mock portal on a private
// session bus (a dbus-daemon of our own, so the test never touches the
// user's desktop).
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include "screens/system_color_scheme.h"

namespace {

// Starts a private dbus-daemon, puts a mock portal on it from a second thread and checks what
// SystemColorScheme makes of its answers and signals. initTestCase stores the daemon's address,
// and the tests that need the bus open their own named connections to it. Each data row registers
// a fresh portal, compares the first read, announces the opposite scheme and then returns to the
// starting one. These names are shared by the mock's registration and its signals.
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");

}  // namespace

class MockPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    uint scheme = 0;
    bool doubleWrapped = true;  // Read answers v(v(u)) like the portal's Read does

public slots:
    // Called over the bus through ExportAllSlots. For an unknown group or key the reply is a
    // variant holding an empty string, not a D-Bus error.
    QDBusVariant Read(const QString& group, const QString& key) {
        if (group != QLatin1String("org.freedesktop.appearance") || key != QLatin1String("color-scheme"))
            return QDBusVariant(QString());
        const QVariant value = QVariant::fromValue(scheme);
        // QtDBus already sends a QDBusVariant return as a variant, so wrapping once more gives
        // v(v(u)), and leaving it out gives v(u).
        return doubleWrapped ? QDBusVariant(QVariant::fromValue(QDBusVariant(value))) : QDBusVariant(value);
    }
};

class SystemColorSchemeTest : public QObject {
    Q_OBJECT

    QProcess daemon;
    QString address;

    // True means only that the message was queued for sending, so callers still have to wait for
    // its effect.
    static bool announce(QDBusConnection& bus, const QString& group, const QString& key, uint value) {
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("SettingChanged"));
        signal << group << key << QVariant::fromValue(QDBusVariant(QVariant::fromValue(value)));
        return bus.send(signal);
    }

private slots:
    void initTestCase() {
        // With --nofork the daemon stays our child and terminate() reaches it; --print-address=1
        // writes its address to standard output, where it is read below.
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        // A skip in initTestCase skips every test of the class.
        if (!daemon.waitForStarted(5000)) QSKIP("dbus-daemon is not installed");
        QTRY_VERIFY(daemon.canReadLine());
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        QVERIFY(!address.isEmpty());
    }

    void cleanupTestCase() {
        daemon.terminate();
        daemon.waitForFinished(3000);
    }

    void readsAndFollowsThePortal_data() {
        QTest::addColumn<uint>("initial");
        QTest::addColumn<bool>("doubleWrapped");
        QTest::addColumn<bool>("dark");
        QTest::newRow("prefer dark") << 1u << true << true;
        QTest::newRow("prefer dark, single variant") << 1u << false << true;
        QTest::newRow("prefer light") << 2u << true << false;
        QTest::newRow("no preference") << 0u << true << false;
    }
    void readsAndFollowsThePortal() {
        QFETCH(uint, initial);
        QFETCH(bool, doubleWrapped);
        QFETCH(bool, dark);
        // Connection names must differ between rows, since connectToBus hands back an existing
        // connection of the same name. "prefer dark, single variant" becomes
        // "prefer_dark__single_variant".
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_').replace(',', '_');
        QDBusConnection portalBus = QDBusConnection::connectToBus(address, QStringLiteral("portal-") + tag);
        QVERIFY(portalBus.isConnected());
        // The portal answers from its own thread: the app's first read blocks
        // this one, as it would with a portal in another process.
        QThread portalThread;
        portalThread.start();
        auto* portal = new MockPortal;
        // Both fields are set before the object moves to its thread, so they need no lock.
        portal->scheme = initial;
        portal->doubleWrapped = doubleWrapped;
        portal->moveToThread(&portalThread);
        // A failing QVERIFY or QCOMPARE returns early, so the teardown sits in a destructor. It is
        // declared after the thread and therefore runs before the QThread is destroyed, which must
        // not happen while the thread is running.
        struct Cleanup {
            QDBusConnection& bus;
            QThread& thread;
            MockPortal* portal;
            ~Cleanup() {
                bus.unregisterService(kService);
                bus.unregisterObject(kPath);
                QDBusConnection::disconnectFromBus(bus.name());
                // The portal is deleted in the thread it lives in. The blocking call needs that
                // thread's event loop, so it has to come before quit().
                QMetaObject::invokeMethod(portal, [p = portal] { delete p; }, Qt::BlockingQueuedConnection);
                thread.quit();
                thread.wait();
            }
        } cleanup{portalBus, portalThread, portal};
        // The object is registered before the service name, so a client that finds the name also
        // finds the object.
        QVERIFY(portalBus.registerObject(kPath, portal, QDBusConnection::ExportAllSlots));
        QVERIFY(portalBus.registerService(kService));

        QDBusConnection appBus = QDBusConnection::connectToBus(address, QStringLiteral("app-") + tag);
        tarnwick::SystemColorScheme scheme(appBus);
        // There is no waiting here: the value must be right as soon as the constructor returns.
        QCOMPARE(scheme.prefersDark(), dark);

        QSignalSpy changed(&scheme, &tarnwick::SystemColorScheme::changed);
        // Other settings are not ours.
        const QString appearance = QStringLiteral("org.freedesktop.appearance");
        // The subscription reaches the bus a moment after construction, so
        // the change is announced until it arrives (a repeat changes nothing).
        QTRY_VERIFY(announce(portalBus, appearance, QStringLiteral("accent-color"), dark ? 2u : 1u) &&
                    announce(portalBus, QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("color-scheme"),
                             dark ? 2u : 1u) &&
                    announce(portalBus, appearance, QStringLiteral("color-scheme"), dark ? 2u : 1u) &&
                    scheme.prefersDark() == !dark);
        // The loop above may have announced the same value several times, yet only the real change
        // may emit the signal.
        QCOMPARE(changed.count(), 1);
        // Other settings are not ours: after them the value must still follow
        // only the color-scheme announcements.
        QVERIFY(announce(portalBus, appearance, QStringLiteral("accent-color"), dark ? 1u : 2u));
        // Goes back to the starting preference: a dark row runs 1, 2, 1, while "prefer light" runs
        // 2, 1, 0 and so also covers a change from dark to no preference.
        QVERIFY(announce(portalBus, appearance, QStringLiteral("color-scheme"), dark ? 1u : 0u));
        QTRY_COMPARE(scheme.prefersDark(), dark);
        QCOMPARE(changed.count(), 2);
        QDBusConnection::disconnectFromBus(appBus.name());
    }

    // The rows' cleanup has released the service name, so nobody on this bus answers the read.
    void withoutAPortalItIsLight() {
        QDBusConnection appBus = QDBusConnection::connectToBus(address, QStringLiteral("lonely"));
        QElapsedTimer timer;
        timer.start();
        tarnwick::SystemColorScheme scheme(appBus);
        QVERIFY(!scheme.prefersDark());
        // The missing service must be noticed quickly, not after QtDBus's default reply timeout of
        // about 25 seconds.
        QVERIFY(timer.elapsed() < 5000);
        // No connection was opened under this name, so the object is built on a disconnected bus.
        tarnwick::SystemColorScheme noBus(QDBusConnection(QStringLiteral("not-connected")));
        QVERIFY(!noBus.prefersDark());
    }

    void valueUnwrapping() {
        using tarnwick::colorSchemeValue;
        QCOMPARE(colorSchemeValue(QVariant::fromValue(1u)), 1);
        QCOMPARE(colorSchemeValue(QVariant::fromValue(QDBusVariant(QVariant::fromValue(2u)))), 2);
        // Two layers around the number, the v(v(u)) shape that the mock's Read sends when
        // doubleWrapped is set.
        QCOMPARE(colorSchemeValue(QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(1u)))))), 1);
        // A value that is not a number gives -1, which stays distinct from 0, the "no preference"
        // answer.
        QCOMPARE(colorSchemeValue(QVariant(QStringLiteral("dark"))), -1);
    }
};

// D-Bus signals and QProcess need an event loop but no display, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(SystemColorSchemeTest)
#include "system_color_scheme_qttest.moc"
