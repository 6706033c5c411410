// The update notice over the real network stack: Qt's HTTP client against a
// small HTTP server on 127.0.0.1, the page built offscreen around it, the
// installer handed to the URL-launcher channel.
#include <QElapsedTimer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

#include "shell/qt_platform_services.h"
#include "shell/startup.h"
#include "fake_services.h"
#include "l10n/translator.h"
#include "update/update_check.h"
#include "quick_items.h"

using namespace tarnwick;

namespace {


// Answers every GET with one fixed response, or holds the connection open
// without a word until released.
class VersionServer : public QObject {
public:
    QStringList paths;  // request targets, one per request received
    QByteArray statusLine = "200 OK";
    QByteArray body;
    QByteArray contentType = "text/plain";
    // Looked at when a request is complete, so changing it does not affect requests already
    // answered.
    bool hold = false;

    VersionServer() {
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting connections, so the loop
            // empties the queue. Each socket deletes itself once it is disconnected.
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    // No port is given, so the system picks a free one and parallel runs do not collide. base()
    // has a usable address only after this call.
    bool listen() { return server_.listen(QHostAddress::LocalHost); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/downloads/").arg(server_.serverPort()); }

    // Also clears hold, so a test that wants a silent server sets hold after calling this. The
    // content type is not touched and stays as the previous test left it.
    void answer(const QByteArray& status, const QByteArray& text) {
        statusLine = status;
        body = text;
        hold = false;
    }
    // Answers the requests held so far with the current response.
    void release() {
        // The held requests get the status and body that are current now, not those from the time
        // they arrived. A client that gave up meanwhile has left a null pointer, which is skipped.
        hold = false;
        for (const auto& socket : std::as_const(held_))
            if (socket) respond(socket);
        held_.clear();
    }
    // Closes the held connections without any response, so none is left waiting when the test
    // ends.
    void dropHeld() {
        for (const auto& socket : std::as_const(held_))
            if (socket) socket->abort();
        held_.clear();
    }

private:
    void read(QTcpSocket* socket) {
        // A request may arrive in pieces, so the bytes are collected for each socket until the
        // blank line that ends the header. A GET has no body to wait for.
        QByteArray& pending = buffers_[socket];
        pending += socket->readAll();
        const qsizetype end = pending.indexOf("\r\n\r\n");
        if (end < 0) return;
        const QList<QByteArray> requestLine = pending.left(pending.indexOf("\r\n")).split(' ');
        // This ends the life of the entry that pending refers to, so the request line has to be
        // split off before it.
        buffers_.remove(socket);
        // Keeps method and target: "GET /downloads/tarnwick.version HTTP/1.1" is recorded as "GET
        // /downloads/tarnwick.version". value() gives an empty part for a missing word instead of
        // failing.
        paths << QString::fromLatin1(requestLine.value(0) + ' ' + requestLine.value(1));
        if (hold)
            held_ << QPointer<QTcpSocket>(socket);
        else
            respond(socket);
    }
    void respond(QTcpSocket* socket) {
        socket->write("HTTP/1.1 " + statusLine + "\r\nContent-Type: " + contentType +
                      "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" +
                      body);
        // Closes only after the bytes written above have gone out; abort() here could cut the
        // response short.
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    // Guarded pointers, because a socket deletes itself on disconnect while it may still be listed
    // here.
    QList<QPointer<QTcpSocket>> held_;
};

// The real Qt services for the network and the URL launcher (whose channel
// messages are recorded here); translations and the settings store fake.
class NetworkServices final : public PlatformServices {
public:
    FakeServices fake;
    QStringList launched;  // addresses sent to the URL-launcher channel
    // The channel handler only records the address and reports success, so the launcher code runs
    // in full but no browser opens on the test machine. It writes to launched, which is declared
    // earlier and therefore outlives it.
    QtPlatformServices real{[this](const std::string& channel, const std::string& method,
                                   const std::string& argument, std::function<void(bool, std::string)> reply) {
                                if (channel == kUrlLauncherChannel && method == "open")
                                    launched << QString::fromStdString(argument);
                                reply(true, "");
                            },
                            {}};

    void pickFileToOpen(const std::vector<std::string>& e, PickDone d) override { fake.pickFileToOpen(e, std::move(d)); }
    void saveFileAs(const std::string& n, std::string b, SaveDone d) override { fake.saveFileAs(n, std::move(b), std::move(d)); }
    void openExternal(const std::string& url) override { real.openExternal(url); }
    std::unique_ptr<SettingsStore> settingsStore() override { return fake.settingsStore(); }
    void fetchText(const std::string& url, FetchDone done) override { real.fetchText(url, std::move(done)); }
    void loadAssetText(const std::string& p, AssetDone d) override { fake.loadAssetText(p, std::move(d)); }
    std::vector<std::string> preferredLocales() override { return fake.locales; }
};

}  // namespace

// One server, window and application serve all the tests; initTestCase() builds them in that
// order. A test usually sets the server's answer, calls startCheck(), waits with settledResult()
// and then looks at the notice. The interface language is shared state too: each startCheck()
// flips it, so a test cannot assume which one it gets.
class UpdateTest : public QObject {
    Q_OBJECT

    VersionServer server;
    NetworkServices services;
    QQmlEngine* engine = nullptr;
    QQuickView* view = nullptr;
    Application* app = nullptr;

    QQuickItem* item(const QString& name) { return findItem(view->contentItem(), name); }
    QQuickItem* overlayItem(const QString& name) {
        QQuickItem* found = item(name);
        // The dialog lives in the window's overlay, outside the page.
        return found ? found : findItem(view->contentItem()->parentItem(), name);
    }
    QQuickItem* notice() { return item(QStringLiteral("updateNotice")); }
    // The notice may exist in the page and still be hidden, so both conditions count.
    bool noticeShown() { return notice() && notice()->isVisible(); }

    // A new check against the server, with the header rebuilt to ask it.
    void startCheck(std::optional<std::string> suffix = "-setup.exe", int timeoutMs = kUpdateTimeoutMs) {
        UpdateSettings settings;
        settings.downloadBaseUrl = server.base().toStdString();
        settings.suffix = std::move(suffix);
        settings.timeoutMs = timeoutMs;
        // The settings must be in place before rebuild(), because the new header starts its check
        // from them. The records are cleared in between, so that what they hold afterwards belongs
        // to this check.
        setUpdateSettingsForTesting(std::move(settings));
        server.paths.clear();
        services.launched.clear();
        rebuild();
    }
    // A language switch rebuilds the whole interface, the header included.
    void rebuild() {
        // Kept only to compare addresses. The old page may be gone by the time the new one exists,
        // so this pointer must not be dereferenced.
        QQuickItem* before = item(QStringLiteral("toolPage"));
        // Flips between the two languages, so a switch really happens each time and two calls lead
        // back to the first language.
        translator().setLanguage(translator().currentLanguage() == "de" ? "en" : "de");
        QTRY_VERIFY(item(QStringLiteral("toolPage")) && item(QStringLiteral("toolPage")) != before);
    }
    // Waits until the process's check has its result; true when it found a
    // newer version. Asking again only reads the recorded entry.
    std::optional<std::string> settledResult(bool* settled) {
        // Two levels of optional: the outer one says whether the check has answered, the inner one
        // whether it found a version. The callback shares ownership because it may still run after
        // a wait that timed out, when this function has returned.
        auto result = std::make_shared<std::optional<UpdateChecker::Result>>();
        processUpdateChecker().checkForUpdate("tarnwick", [result](const UpdateChecker::Result& r) { *result = r; });
        *settled = QTest::qWaitFor([&] { return result->has_value(); }, 8000);
        // No value means either "nothing newer" or "no answer within 8 seconds", so callers must
        // test settled as well.
        return *settled ? **result : std::nullopt;
    }
    void click(QQuickItem* target) {
        // A failed check here leaves only this helper; the calling test goes on, though it is
        // marked as failed.
        QVERIFY(target && target->isVisible() && target->isEnabled());
        // Mouse events take window coordinates, so the item's own centre is mapped to the scene
        // first. A 100 by 40 item at (300, 10) is clicked at (350, 30).
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(view, Qt::LeftButton, {}, centre.toPoint());
    }
    void openDialog() {
        QTRY_VERIFY(noticeShown());
        click(notice());
        QTRY_VERIFY(overlayItem("updateBody") && overlayItem("updateBody")->isVisible());
        QTest::qWait(300);  // the opening transition
    }
    bool dialogOpen() {
        // Looked up anew on each call, since the item may be missing while the dialog is closed. A
        // body that exists but is hidden counts as closed too.
        QQuickItem* body = overlayItem("updateBody");
        return body && body->isVisible();
    }

private slots:
    // A QML warning (a binding loop, a failed lookup) fails the test. The
    // patterns hold for one test function at a time.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/|ReferenceError|TypeError"))); }

    void initTestCase() {
        QVERIFY(server.listen());
        // Only this one word is translated. It is enough to tell the two languages apart on the
        // notice button, and the other texts are expected in English under either language.
        services.fake.assets[translationAssetPath("de")] = R"({"Update": "Aktualisieren"})";
        // No check until the test starts one: nothing is published yet.
        server.answer("404 Not Found", "");
        UpdateSettings settings;
        settings.downloadBaseUrl = server.base().toStdString();
        settings.suffix = "-setup.exe";
        // Must come before the application starts, because the first header asks for the version
        // at once and would otherwise use the build's own address.
        setUpdateSettingsForTesting(settings);

        engine = new QQmlEngine;
        view = new QQuickView(engine, nullptr);
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->resize(1280, 720);
        prepareQtSide(*engine, {});
        StartOptions options;
        // Theme and language are fixed, so the result does not depend on the desktop the test runs
        // on.
        options.dark = false;
        options.language = "en";
        app = new Application(*engine, *view, services, options, engine);
        bool started = false;
        app->start([&] { started = true; });
        QTRY_VERIFY(started);
        view->show();
        // Later tests send mouse clicks to this window, so it has to be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(view));
        // The first header asked at start-up; nothing was published.
        bool settled = false;
        QVERIFY(!settledResult(&settled));
        QVERIFY(settled);
        // A single entry also shows that settledResult() joined the header's check and did not
        // send a second request.
        QCOMPARE(server.paths, QStringList{QStringLiteral("GET /downloads/tarnwick.version")});
        QVERIFY(!noticeShown());
    }

    void cleanupTestCase() {
        server.dropHeld();
        // The view uses the engine, so it goes first.
        delete view;
        delete engine;
    }

    void buildSettings() {
        // The build's own address: https, the download folder, 6 seconds.
        const UpdateSettings settings = defaultUpdateSettings();
        QVERIFY(QString::fromStdString(settings.downloadBaseUrl).startsWith(QStringLiteral("https://")));
        QVERIFY(QString::fromStdString(settings.downloadBaseUrl).endsWith(QStringLiteral("/downloads/")));
        QCOMPARE(settings.timeoutMs, 6000);
        QCOMPARE(settings.suffix, installerSuffix());
        // The rows of answers() are built around this version: 1.0.2 must be newer and 1.0.1+5
        // equal. Raising the version means going through those rows and the "You have 1.0.1" text
        // as well.
        QCOMPARE(QString::fromLatin1(kAppVersion), QStringLiteral("1.0.1"));
    }

    void answers_data() {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("shown");  // the version offered, empty for no notice
        QTest::newRow("newer, line break after it") << QByteArray("200 OK") << QByteArray("1.0.2\n")
                                                    << QByteArray("text/plain") << QStringLiteral("1.0.2");
        // The space is trimmed but the number is shown as sent: 1.1 is newer than 1.0.1 and is not
        // filled up to 1.1.0.
        QTest::newRow("white space and CRLF around it") << QByteArray("200 OK") << QByteArray(" \t1.1\r\n")
                                                        << QByteArray("text/plain; charset=utf-8") << QStringLiteral("1.1");
        QTest::newRow("same version with a build number") << QByteArray("200 OK") << QByteArray("1.0.1+5\n")
                                                          << QByteArray("text/plain") << QString();
        // The pre-release 1.0.2-beta is read as 1.0.0, which is older than the running 1.0.1, so
        // nothing is offered.
        QTest::newRow("pre-release counts as x.y.0") << QByteArray("200 OK") << QByteArray("1.0.2-beta")
                                                     << QByteArray("text/plain") << QString();
        // This body and the next would count as newer, so only the status can be what rejects
        // them.
        QTest::newRow("not found") << QByteArray("404 Not Found") << QByteArray("1.0.2")
                                   << QByteArray("text/plain") << QString();
        QTest::newRow("server error") << QByteArray("500 Internal Server Error") << QByteArray("9.9.9")
                                      << QByteArray("text/plain") << QString();
        QTest::newRow("an HTML page") << QByteArray("200 OK") << QByteArray("<html>2.0</html>")
                                      << QByteArray("text/html") << QString();
    }
    void answers() {
        QFETCH(QByteArray, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, shown);
        // The answer is set first, because startCheck() rebuilds the header and the request may
        // follow immediately.
        server.answer(status, body);
        server.contentType = contentType;
        startCheck();
        bool settled = false;
        const auto result = settledResult(&settled);
        QVERIFY(settled);
        QCOMPARE(server.paths, QStringList{QStringLiteral("GET /downloads/tarnwick.version")});
        QCOMPARE(QString::fromStdString(result.value_or("")), shown);
        if (shown.isEmpty()) {
            // Absence cannot be polled for, so the interface gets a moment in which a wrong notice
            // could appear.
            QTest::qWait(50);
            QVERIFY(!noticeShown());
        } else {
            QTRY_VERIFY(noticeShown());
            openDialog();
            const QString text = overlayItem("updateBody")->property("text").toString();
            QVERIFY2(text.contains(QStringLiteral("Version ") + shown + QStringLiteral(" is ready")), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("You have 1.0.1")), qPrintable(text));
            // Closes the dialog so that the next row finds the shared window as this one did.
            QTest::keyClick(view, Qt::Key_Escape);
            QTRY_VERIFY(!dialogOpen());
        }
    }

    void silentServerTimesOut() {
        server.answer("200 OK", "9.0.0");
        // Has to follow answer(), which would clear it. The held text, 9.0.0, would be an update,
        // so an empty result can only come from the time limit.
        server.hold = true;
        QElapsedTimer clock;
        clock.start();
        startCheck("-setup.exe", 300);
        bool settled = false;
        const auto result = settledResult(&settled);
        QVERIFY(settled);
        QVERIFY(!result);
        QCOMPARE(server.paths.size(), 1);
        // The clock includes the rebuild, hence the wide margin over 300 ms. A check that ignored
        // the setting and used the default 6 seconds would still fail.
        QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
        // A reply that turns up after the limit changes nothing.
        server.release();
        QTest::qWait(200);
        QVERIFY(!noticeShown());
        // The window stayed usable meanwhile.
        click(item(QStringLiteral("sampleButton")));
        QTRY_VERIFY(app->controller().inputsReady());
        app->controller().startOver();
    }

    void noInstallerMeansNoRequest() {
        server.answer("200 OK", "2.0.0");
        // Without an installer name there is nothing to offer. The check must still settle, with
        // an empty result, although the server has 2.0.0 ready.
        startCheck(std::nullopt);
        bool settled = false;
        QVERIFY(!settledResult(&settled));
        QVERIFY(settled);
        QTest::qWait(100);
        QVERIFY(server.paths.isEmpty());
        QVERIFY(!noticeShown());
    }

    void oneRequestAcrossRebuilds() {
        server.answer("200 OK", "1.0.2\n");
        server.hold = true;
        startCheck();  // rebuild 1: the header starts the check
        // Waits until the request has reached the server, so the next rebuild truly happens while
        // the answer is pending.
        QTRY_COMPARE(server.paths.size(), 1);
        rebuild();  // rebuild 2, while the answer is pending
        QVERIFY(!noticeShown());
        server.release();
        QTRY_VERIFY(noticeShown());
        // The language depends on how many rebuilds came before, so the expected label is worked
        // out from the current one.
        QCOMPARE(notice()->property("text").toString(),
                 translator().currentLanguage() == "de" ? QStringLiteral("Aktualisieren") : QStringLiteral("Update"));
        // Copied as text, because the rebuild replaces the button it was read from.
        const QString before = notice()->property("text").toString();
        rebuild();  // rebuild 3, after it: the button stays, its label follows the language
        QTRY_VERIFY(noticeShown());
        QVERIFY(notice()->property("text").toString() != before);
        QTest::qWait(200);
        // Three rebuilds, one request: the later headers used the check that was already under way
        // or finished.
        QCOMPARE(server.paths.size(), 1);
    }

    void dialogOffersTheInstaller() {
        server.answer("200 OK", "1.0.2\n");
        startCheck();
        // startCheck() may have landed on either language, and the labels below are compared in
        // English.
        if (translator().currentLanguage() != "en") {
            translator().setLanguage("en");
            QTRY_VERIFY(item(QStringLiteral("toolPage")));
        }
        openDialog();
        QCOMPARE(overlayItem("updateTitle")->property("text").toString(), QStringLiteral("Update available"));
        QQuickItem* later = overlayItem("laterButton");
        QQuickItem* download = overlayItem("downloadButton");
        QCOMPARE(later->property("text").toString(), QStringLiteral("Later"));
        QCOMPARE(download->property("text").toString(), QStringLiteral("Download update"));
        // "Later" first, then the main button.
        QVERIFY(later->mapToScene(QPointF(0, 0)).x() < download->mapToScene(QPointF(0, 0)).x());

        click(later);
        QTRY_VERIFY(!dialogOpen());
        QVERIFY(services.launched.isEmpty());

        // A press outside the dialog closes it too.
        openDialog();
        // With the 720 pixel high window this is (20, 700), close to the bottom left corner and
        // clear of the dialog.
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(20, view->height() - 20));
        QTRY_VERIFY(!dialogOpen());
        QVERIFY(services.launched.isEmpty());

        openDialog();
        click(overlayItem("downloadButton"));
        QTRY_VERIFY(!dialogOpen());
        // The address is the download folder, the name "tarnwick" and the suffix given to
        // startCheck(). The list comparison also proves that it was sent exactly once.
        QCOMPARE(services.launched, QStringList{server.base() + QStringLiteral("tarnwick-setup.exe")});
        QVERIFY(noticeShown());  // stays until the application closes
    }
};

// The tests show a real window, which needs a GUI application and not just an event loop.
QTEST_MAIN(UpdateTest)
#include "update_qttest.moc"
