// The Qt platform services apart from their dialogs: channels for the
// store and the opener, packaged files read once, charsets of fetched
// text, and the system languages.
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "shell/qt_platform_services.h"

using namespace tarnwick;

namespace {

// One request as the channel received it. The strings are copies, so a test can check them after
// the service call has returned.
struct Call {
    std::string channel, method, argument;
};

// A channel that records calls and answers from a script of replies.
struct FakeChannel {
    // Grows by one per request and is not cleared, so an index counts from the start of the test.
    std::vector<Call> calls;
    // Both answer fields are read when a request arrives, so a test can change them between two
    // calls on the same sender.
    bool ok = true;
    std::string reply;

    // The returned function holds a pointer to this object, which must therefore outlive the
    // services using it and stay where it is. It runs `done` before returning, so tests built on
    // it need no event loop.
    ChannelSender sender() {
        return [this](const std::string& channel, const std::string& method, const std::string& argument,
                      std::function<void(bool, std::string)> done) {
            calls.push_back({channel, method, argument});
            done(ok, reply);
        };
    }
};

}  // namespace

// Tests that need services build their own channel and services, so no recorded call or loaded
// asset carries over. The channel is declared before the services and is thus destroyed after
// them.
class PlatformServicesTest : public QObject {
    Q_OBJECT
private slots:
    void settingsStoreGoesThroughItsChannel() {
        FakeChannel channel;
        QtPlatformServices services(channel.sender(), {});
        auto store = services.settingsStore();
        // The starting value differs from the reply, so a callback that never ran would fail the
        // comparison.
        std::optional<std::string> read = std::string("unset");
        channel.reply = "de";
        store->read("qx.lang.v1", [&](std::optional<std::string> value) { read = value; });
        QCOMPARE(read.value(), std::string("de"));
        channel.ok = false;
        // `read` still holds "de" here, so finding it empty afterwards proves that the callback
        // ran and cleared it.
        store->read("qx.lang.v1", [&](std::optional<std::string> value) { read = value; });
        QVERIFY(!read);  // a failure reads as nothing
        channel.ok = true;
        bool wrote = false;
        store->write("qx.lang.v1", "a\"b", [&](bool ok) { wrote = ok; });
        QVERIFY(wrote);
        // The failed read counts too: it is entry 1, which puts the write at index 2.
        QCOMPARE(channel.calls.size(), size_t(3));
        QCOMPARE(channel.calls[0].channel, std::string(kSettingsStoreChannel));
        QCOMPARE(channel.calls[0].method, std::string("read"));
        QCOMPARE(channel.calls[0].argument, std::string("qx.lang.v1"));
        QCOMPARE(channel.calls[2].method, std::string("write"));
        // A read sends the bare key, while a write packs key and value into one JSON object. The
        // quote inside a"b must arrive escaped as \".
        QCOMPARE(channel.calls[2].argument, std::string("{\"key\":\"qx.lang.v1\",\"value\":\"a\\\"b\"}"));
    }

    void openExternalGoesToTheLauncher() {
        FakeChannel channel;
        QtPlatformServices services(channel.sender(), {});
        channel.ok = false;  // the result is not used
        services.openExternal("https://example.com/x");
        QCOMPARE(channel.calls.size(), size_t(1));
        QCOMPARE(channel.calls[0].channel, std::string(kUrlLauncherChannel));
        QCOMPARE(channel.calls[0].argument, std::string("https://example.com/x"));
    }

    void assetsAreReadOncePerPath() {
        QTemporaryDir first, second;
        // Opening a file for writing does not create its directories, so they have to exist first.
        QDir().mkpath(second.filePath("assets/l10n"));
        QFile file(second.filePath("assets/l10n/de.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\"a\":\"ä\"}");
        // Closing flushes the text to disk before the service reads it, and lets the same QFile be
        // opened again below.
        file.close();
        FakeChannel channel;
        // The first root lacks the file; the second has it.
        QtPlatformServices services(channel.sender(), {first.path(), second.path()});
        std::optional<std::string> text;
        services.loadAssetText("assets/l10n/de.json", [&](std::optional<std::string> t) { text = t; });
        QCOMPARE(text.value(), std::string("{\"a\":\"ä\"}"));
        // The file now differs on disk, so getting the old text again shows that the second load
        // did not read it anew.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("changed");
        file.close();
        services.loadAssetText("assets/l10n/de.json", [&](std::optional<std::string> t) { text = t; });
        QCOMPARE(text.value(), std::string("{\"a\":\"ä\"}"));
        // Neither root has this file. `text` is still filled from the load before, so an empty
        // result must come from this callback.
        services.loadAssetText("assets/l10n/xx.json", [&](std::optional<std::string> t) { text = t; });
        QVERIFY(!text);
    }

    void charsetOfContentType_data() {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("charset");
        QTest::newRow("none") << QByteArray("text/plain") << QByteArray();
        QTest::newRow("utf-8") << QByteArray("text/plain; charset=utf-8") << QByteArray("utf-8");
        // The quotes are dropped but the capitals stay, and no space is needed after the
        // semicolon.
        QTest::newRow("quoted") << QByteArray("text/plain;charset=\"UTF-8\"") << QByteArray("UTF-8");
        // The key matches in any case, and the value ends at the next semicolon.
        QTest::newRow("upper key") << QByteArray("text/plain; Charset=ISO-8859-1; x=y") << QByteArray("ISO-8859-1");
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void charsetOfContentType() {
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, charset);
        QCOMPARE(QtPlatformServices::charsetOf(header), charset);
    }

    void bodiesAreDecodedByTheirCharset_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("charset");
        QTest::addColumn<QString>("text");
        QTest::newRow("utf-8") << QByteArray("1.2\xc3\xa9") << QByteArray("utf-8") << QStringLiteral("1.2é");
        // The same bytes as in the row above: without a charset, c3 and a9 become two characters
        // instead of one.
        QTest::newRow("no charset is Latin-1") << QByteArray("1.2\xc3\xa9") << QByteArray() << QStringLiteral("1.2Ã©");
        QTest::newRow("unknown charset is Latin-1") << QByteArray("\xe9") << QByteArray("x-nonsense") << QStringLiteral("é");
        // The length is given because the zero bytes would end the string early. The literal is
        // split so that the digits after \xfe and \0 are not taken into those escapes. The 8 bytes
        // are a two-byte byte order mark, absent from the result, and three characters of two
        // bytes each.
        QTest::newRow("utf-16") << QByteArray("\xff\xfe" "1\0.\0" "2\0", 8) << QByteArray("utf-16") << QStringLiteral("1.2");
    }
    void bodiesAreDecodedByTheirCharset() {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, charset);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(QtPlatformServices::decodeBody(body, charset)), text);
    }

    void fetchTextGivesStatusAndDecodedBody_data() {
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        // Content-Length counts bytes, not characters: é is one byte here and two in the next row,
        // hence 4 and 5. Change it along with the body.
        QTest::newRow("latin-1 by default")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 4\r\n\r\n1.2\xe9") << 200
            << QStringLiteral("1.2é");
        QTest::newRow("declared utf-8")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 5\r\n\r\n1.2\xc3\xa9")
            << 200 << QStringLiteral("1.2é");
        QTest::newRow("not found keeps its status")
            << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone") << 404 << QStringLiteral("gone");
    }
    void fetchTextGivesStatusAndDecodedBody() {
        QFETCH(QByteArray, response);
        QFETCH(int, status);
        QFETCH(QString, body);
        QTcpServer server;
        // With no port given, the system picks a free one, which the URL below asks for.
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QByteArray request;
        connect(&server, &QTcpServer::newConnection, &server, [&] {
            QTcpSocket* socket = server.nextPendingConnection();
            // `socket` is captured by value because it is a local of the outer lambda, which has
            // returned by the time data arrives.
            connect(socket, &QTcpSocket::readyRead, socket, [&, socket] {
                request += socket->readAll();
                // A request may come in several pieces, so they are gathered until the blank line
                // that ends its headers.
                if (!request.contains("\r\n\r\n")) return;
                socket->write(response);
                // The socket closes only after the pending response has been written.
                socket->disconnectFromHost();
            });
        });
        FakeChannel channel;
        QtPlatformServices services(channel.sender(), {});
        std::optional<FetchedText> fetched;
        // A separate flag is needed because an empty `fetched` is also a possible answer.
        bool done = false;
        services.fetchText("http://127.0.0.1:" + std::to_string(server.serverPort()) + "/downloads/tarnwick.version",
                           [&](std::optional<FetchedText> answer) {
                               fetched = std::move(answer);
                               done = true;
                           });
        // Waiting here runs the event loop, which serves both the local server and the request.
        QTRY_VERIFY(done);
        QVERIFY(fetched);
        QCOMPARE(fetched->status, status);
        QCOMPARE(QString::fromStdString(fetched->body), body);
        QVERIFY(request.startsWith("GET /downloads/tarnwick.version HTTP/1.1\r\n"));
    }

    void fetchTextWithoutAServerGivesNoAnswer() {
        QTcpServer server;
        // Listening first yields a port number that was free a moment ago, so connecting to it
        // after the close should be refused.
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const quint16 port = server.serverPort();
        server.close();  // nobody listens there now
        FakeChannel channel;
        QtPlatformServices services(channel.sender(), {});
        // Starts filled, so that only a callback delivering no answer can leave it empty.
        std::optional<FetchedText> fetched = FetchedText{};
        bool done = false;
        services.fetchText("http://127.0.0.1:" + std::to_string(port) + "/", [&](std::optional<FetchedText> answer) {
            fetched = std::move(answer);
            done = true;
        });
        QTRY_VERIFY(done);
        QVERIFY(!fetched);
    }

    void preferredLocalesAreLanguageCodes() {
        // LANGUAGE was set before the application started (see main).
        FakeChannel channel;
        QtPlatformServices services(channel.sender(), {});
        const auto codes = services.preferredLocales();
        // Stops the test before `front()` is called on an empty list.
        QVERIFY(!codes.empty());
        // "in_ID" comes first in LANGUAGE; its region is dropped and the old code "in" becomes
        // "id". Likewise "de_DE" is expected as "de".
        QCOMPARE(codes.front(), std::string("id"));
        QVERIFY(std::find(codes.begin(), codes.end(), "in") == codes.end());
        QVERIFY(std::find(codes.begin(), codes.end(), "de") != codes.end());
    }
};

int main(int argc, char** argv) {
    // The system locale is read once per process, so the languages are set
    // before anything asks: the obsolete "in" first, then German.
    qputenv("LANGUAGE", "in_ID:de_DE");
    // LC_ALL overrides LANG and the other LC_ variables, so the locale of the machine running the
    // test does not show through.
    qputenv("LC_ALL", "de_DE.UTF-8");
    QCoreApplication app(argc, argv);
    PlatformServicesTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "platform_services_qttest.moc"
