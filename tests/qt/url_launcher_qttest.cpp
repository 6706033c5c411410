// The URL launcher hands over https addresses only, and without a shell.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "url_launcher_plugin.h"

// Checks the address filter on its own first, then launchUrl() with a small script in place of the
// system's opener. launchUrl() returns an empty string on success and an error text otherwise. The
// script leaves a marker file, which shows whether it ran and what it was given.
class UrlLauncherTest : public QObject {
    Q_OBJECT
private slots:
    void onlyHttpsIsLaunchable_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("ok");
        QTest::newRow("https") << "https://example.com/downloads/setup.exe" << true;
        QTest::newRow("upper-case scheme") << "HTTPS://example.com/" << true;
        QTest::newRow("http") << "http://example.com/" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        // An opener program could take such a text for one of its own options.
        QTest::newRow("option-like") << "--help" << false;
        // Three slashes leave the host empty, and the rest is only a path.
        QTest::newRow("no host") << "https:///etc/passwd" << false;
        QTest::newRow("scheme only") << "https://" << false;
        QTest::newRow("space") << "https://example.com/a b" << false;
        QTest::newRow("newline") << "https://example.com/\nx" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("lookalike") << "https:example.com" << false;
    }
    void onlyHttpsIsLaunchable() {
        QFETCH(QString, url);
        QFETCH(bool, ok);
        QCOMPARE(tarnwick::isLaunchableUrl(url.toStdString()), ok);
    }

    void refusedAddressesStartNothing() {
        QTemporaryDir dir;
        const QString marker = dir.filePath("ran");
        const QString opener = writeOpener(dir, marker);
        QVERIFY(!tarnwick::launchUrl("http://example.com/", opener.toStdString()).empty());
        // The opener would run as a separate process, so a wrongly started one needs time to leave
        // its marker.
        QTest::qWait(200);
        QVERIFY(!QFile::exists(marker));
    }

    void addressReachesTheOpenerAsOneArgument() {
        QTemporaryDir dir;
        const QString marker = dir.filePath("ran");
        const QString opener = writeOpener(dir, marker);
        // A shell would run the command substitution and split at ';'.
        const std::string url = "https://example.com/?q=$(touch%20x);echo&x='y'";
        QCOMPARE(tarnwick::launchUrl(url, opener.toStdString()), std::string());
        // The leading 1 is the argument count: the address arrived whole, with its quotes,
        // semicolon and dollar sign unchanged.
        QTRY_COMPARE(contentOf(marker), "1|" + url + "\n");
        QVERIFY(!QFile::exists(dir.filePath("x")));
    }

    void missingOpenerIsAnError() {
        QVERIFY(!tarnwick::launchUrl("https://example.com/", "/nonexistent/opener").empty());
    }

private:
    static std::string contentOf(const QString& path) {
        QFile file(path);
        // A marker that does not exist yet reads as empty, so the caller's polling simply tries
        // again.
        if (!file.open(QIODevice::ReadOnly)) return {};
        return file.readAll().toStdString();
    }

    // A script that records how many arguments it got and the first one.
    static QString writeOpener(QTemporaryDir& dir, const QString& marker) {
        const QString path = dir.filePath("opener.sh");
        QFile script(path);
        script.open(QIODevice::WriteOnly);
        // The line goes to a temporary name and is then renamed, so a poll never reads a
        // half-written marker.
        script.write(QStringLiteral("#!/bin/sh\ncd \"%1\"\nprintf '%s|%s\\n' \"$#\" \"$1\" > \"%2.tmp\" && mv \"%2.tmp\" \"%2\"\n")
                         .arg(dir.path(), marker)
                         .toUtf8());
        // Closing writes out the buffer; a script still open for writing may also be refused when
        // it is started.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
};

QTEST_GUILESS_MAIN(UrlLauncherTest)
#include "url_launcher_qttest.moc"
