// The settings-store plug-in's file: round trip, owner-only mode, atomic
// replacement, the XDG location and damaged files.
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <fstream>

#include "settings_store_plugin.h"

using tarnwick::SettingsFile;

// Checks SettingsFile against real files: the slots write through one object, then read the values
// back or inspect the file system. Qt Test runs each private slot as a test, and
// defaultPathFollowsXdg once per row of its _data slot. No fields are shared, but the umask and
// the environment belong to the whole process, so the slots that change them set them again before
// comparing.
class SettingsStoreTest : public QObject {
    Q_OBJECT
private slots:
    void roundTripKeepsOtherKeys() {
        QTemporaryDir dir;
        // Neither "deep" nor "er" exists yet, so the first write has to create both levels.
        const std::filesystem::path path = dir.filePath("deep/er/settings.json").toStdString();
        SettingsFile file(path);
        QVERIFY(!file.read("qx.lang.v1"));  // no file yet: nothing stored
        file.write("qx.lang.v1", "de");
        file.write("other.v1", "x \"quoted\" \n العربية");
        file.write("qx.lang.v1", "ar");
        // A second object on the same path has seen none of the writes, so what it returns must
        // come from the file.
        SettingsFile again(path);
        QCOMPARE(again.read("qx.lang.v1").value(), std::string("ar"));
        QCOMPARE(again.read("other.v1").value(), std::string("x \"quoted\" \n العربية"));
        QVERIFY(!again.read("missing"));
    }

    void fileIsOwnerOnlyAndReplacedWhole() {
        QTemporaryDir dir;
        const std::filesystem::path path = dir.filePath("tarnwick/settings.json").toStdString();
        SettingsFile file(path);
        ::umask(0);  // even a permissive umask must not widen the mode
        file.write("k", "v");
        ::umask(022);
        struct stat info {};
        QCOMPARE(::stat(path.c_str(), &info), 0);
        // The mask drops the file type bits that st_mode also carries: a regular file's 0100600
        // becomes 0600.
        QCOMPARE(info.st_mode & 0777, 0600u);
        QCOMPARE(::stat(path.parent_path().c_str(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0700u);
        // No temporary file is left beside it.
        int entries = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(path.parent_path())) ++entries;
        QCOMPARE(entries, 1);
    }

    void damagedFileReadsAsErrorAndIsReplacedOnWrite() {
        QTemporaryDir dir;
        const std::filesystem::path path = dir.filePath("settings.json").toStdString();
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is read.
        std::ofstream(path) << "{ not json";
        SettingsFile file(path);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, file.read("k"));
        file.write("k", "v");
        QCOMPARE(file.read("k").value(), std::string("v"));
    }

    void unwritableFolderThrows() {
        // Linux lets no process create directories under /proc, not even root, so the write fails
        // whoever runs the test.
        SettingsFile file("/proc/tarnwick-cannot-be-here/settings.json");
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, file.write("k", "v"));
    }

    void defaultPathFollowsXdg_data() {
        QTest::addColumn<QByteArray>("xdg");
        QTest::addColumn<QString>("expected");
        QTest::newRow("set") << QByteArray("/tmp/cfg") << QStringLiteral("/tmp/cfg/tarnwick/settings.json");
        QTest::newRow("unset") << QByteArray() << QStringLiteral("/home/ada/.config/tarnwick/settings.json");
        QTest::newRow("relative is ignored") << QByteArray("cfg")
                                             << QStringLiteral("/home/ada/.config/tarnwick/settings.json");
    }
    void defaultPathFollowsXdg() {
        QFETCH(QByteArray, xdg);
        QFETCH(QString, expected);
        const QByteArray oldHome = qgetenv("HOME"), oldXdg = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", "/home/ada");
        // An empty row value stands for an unset variable, because a QByteArray column has no
        // separate way to say so.
        if (xdg.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", xdg);
        const auto path = SettingsFile::defaultPath();
        // This comes before the comparison because a failing QCOMPARE returns from the function at
        // once.
        qputenv("HOME", oldHome);
        qputenv("XDG_CONFIG_HOME", oldXdg);
        QCOMPARE(QString::fromStdString(path.string()), expected);
    }
};

QTEST_APPLESS_MAIN(SettingsStoreTest)
#include "settings_store_qttest.moc"
