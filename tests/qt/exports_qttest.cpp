// "Export CSV" and "Printable report" through a save dialog that answers as
// the test says: the bytes written, the names suggested, and a success
// message only for a file that was written while the results are on screen.
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "screen_fixture.h"
#include "screens/results_model.h"

using namespace tarnwick;

namespace {

// Each cell here is chosen for what it does to the exports: quotes, a comma, a leading minus or
// equals sign, letters outside ASCII, empty cells, and a table with no rows. Changing a value
// means changing the expected bytes and HTML in the tests below.
RunOutcome outcome() {
    RunOutcome o;
    o.metrics = {{"Rows", "4", Tone::neutral}};
    o.summary = "2 of 4 rows are clean.";
    o.findings = {{Severity::high, "Invalid addresses", "1 addresses are malformed and would bounce."}};
    o.tables.push_back(makeTable("Clean list", {"Email", "Name", "Domain", "Note"},
                                 {{"zoe@example.com", "Zo\u00eb \"Z\" Brandt", "example.com", ""},
                                  {"-x@example.com", "M\u00fcller, Jan", "example.com", "Role address"}}));
    // One severity for each row. They do not appear in the CSV, which has just the four columns.
    o.tables.push_back(makeTable("Removed", {"Row", "Name", "Original", "Reason"},
                                 {{"3", "\u0130lker", "=HYPERLINK(\"x\",1)", "Not a valid email address"},
                                  {"5", "", "", "No email"}},
                                 std::vector<Severity>{Severity::high, Severity::low}));
    o.tables.push_back(makeTable("Typos corrected", {"Row", "Name", "Original", "Corrected"}, {}));
    return o;
}

// The formula cell shows two rules at once: it starts with "=", so an apostrophe goes in front,
// and it holds quotes and a comma, so the whole cell is quoted and its inner quotes doubled. Empty
// cells leave bare commas, and the last record ends with CRLF like the others.
const std::string kRemovedCsv =
    "Row,Name,Original,Reason\r\n"
    "3,\u0130lker,\"'=HYPERLINK(\"\"x\"\",1)\",Not a valid email address\r\n"
    "5,,,No email\r\n";

}  // namespace

// All tests share one harness. An export puts its suggested name and bytes in services.saves and
// then waits; the test decides with answerSave how it ends, and only then may a message come. The
// models are built without arguments and still export the outcome that the harness's controller
// holds.
class ExportsTest : public QObject {
    Q_OBJECT

    ScriptedServices services;
    // Declared before h, as services is, because the harness is built from both and members are
    // destroyed in reverse order.
    FixedTool tool;
    std::unique_ptr<ScreenHarness> h;

    // The outcome must be in place before run(), which hands it on as the result. It is checked
    // without waiting, so this works only with a tool that finishes inside run().
    void showOutcome(RunOutcome o) {
        *tool.next = std::move(o);
        h->controller->run();
        QVERIFY(h->controller->outcome());
    }

private slots:
    void initTestCase() {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/|ReferenceError|TypeError")));
        h = std::make_unique<ScreenHarness>(tool.spec(), services);
    }
    void cleanupTestCase() { h.reset(); }
    void init() {
        // Clears the record first, so that saves[0] is the first save of the test about to run.
        // The outcome is then set anew because everyRowIsExported replaces it.
        services.forgetSaves();
        showOutcome(outcome());
    }
    // everyRowIsExported, for one, never answers: there is one save and no answer, so the loop
    // runs once.
    void cleanup() {
        // A dialog a test left open is closed unanswered.
        while (services.saves.size() > services.answered()) services.answerSave(ScriptedServices::Answer::cancelled);
    }

    // The expected file name follows the table's title, in lower case with hyphens for spaces, so
    // "Typos corrected" gives tarnwick-typos-corrected.csv.
    void csvOfTheShownTable_data() {
        QTest::addColumn<int>("table");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // In these literals a hex escape takes in every hex digit that follows it. Here a space
        // and an "l" end the escapes; a name with a letter from a to f in that place would need
        // the literal split.
        QTest::newRow("clean list")
            << 0 << "" << "tarnwick-clean-list.csv"
            << QByteArray("Email,Name,Domain,Note\r\n"
                          "zoe@example.com,\"Zo\xc3\xab \"\"Z\"\" Brandt\",example.com,\r\n"
                          "'-x@example.com,\"M\xc3\xbcller, Jan\",example.com,Role address\r\n")
            << "Clean list saved.";
        // The search narrows the view, never the file.
        QTest::newRow("removed, searched") << 1 << "no email" << "tarnwick-removed.csv"
                                           << QByteArray::fromStdString(kRemovedCsv) << "Removed saved.";
        // A table without rows still gives a file, with the header record alone.
        QTest::newRow("no rows") << 2 << "" << "tarnwick-typos-corrected.csv"
                                 << QByteArray("Row,Name,Original,Corrected\r\n") << "Typos corrected saved.";
        // There are three tables, so index 9 falls back to the last one, index 2, and gives the
        // same file as the row above.
        QTest::newRow("past the last table") << 9 << "" << "tarnwick-typos-corrected.csv"
                                             << QByteArray("Row,Name,Original,Corrected\r\n")
                                             << "Typos corrected saved.";
    }
    void csvOfTheShownTable() {
        QFETCH(int, table);
        QFETCH(QString, search);
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        ResultsModel model;
        // Connected before the export, so that a message sent too early would be caught as well.
        QSignalSpy messages(&model, &ResultsModel::message);
        model.selectTable(table);
        model.setSearch(search);
        model.exportCsv();
        // The name and the finished bytes are handed over with the request, before the dialog is
        // answered.
        QCOMPARE(services.saves.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(services.saves[0].suggestedName), name);
        // UTF-8 as it is, no byte-order mark in front.
        QCOMPARE(QByteArray::fromStdString(services.saves[0].bytes), bytes);
        QVERIFY(messages.isEmpty());  // nothing before the file is written
        services.answerSave(ScriptedServices::Answer::written);
        // The message comes within answerSave itself, so no waiting is needed.
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0][0].toString(), message);
    }

    void everyRowIsExported() {
        RunOutcome o;
        o.tables.push_back(cleanList(5000));
        showOutcome(o);
        ResultsModel model;
        // The view's row model stops at 201 for these 5000 rows; the file must not take its rows
        // from there.
        QCOMPARE(model.rows()->rowCount(), 201);
        model.exportCsv();
        const std::string& csv = services.saves.at(0).bytes;
        std::size_t records = 0;
        // Counts line ends, stepping over both characters of each: 1 header + 5000 rows = 5001.
        // This equals the number of records only while no cell contains a line break.
        for (std::size_t at = csv.find("\r\n"); at != std::string::npos; at = csv.find("\r\n", at + 2)) ++records;
        QCOMPARE(records, std::size_t(5001));
        // The count alone would not show that the last row is complete and in its place.
        QVERIFY(csv.ends_with("user5000@example.com,Person 5000,example.com,\r\n"));
    }

    void reportOfTheWholeOutcome() {
        ResultsModel model;
        QSignalSpy messages(&model, &ResultsModel::message);
        // A table other than the first and a search without matches: if the report followed the
        // view, the checks below would miss rows and tables.
        model.selectTable(1);
        model.setSearch(QStringLiteral("nothing matches this"));
        model.exportReport();
        QCOMPARE(services.saves.size(), std::size_t(1));
        QCOMPARE(services.saves[0].suggestedName, std::string("tarnwick-report.html"));
        const QByteArray html = QByteArray::fromStdString(services.saves[0].bytes);
        QVERIFY(html.startsWith("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"));
        // Every table and every row, whatever the view shows.
        for (const char* part : {"<h2>Clean list (2)</h2>", "<h2>Removed (2)</h2>", "<h2>Typos corrected (0)</h2>",
                                 "<td>Zo\xc3\xab &quot;Z&quot; Brandt</td>", "<td>\xc4\xb0lker</td>",
                                 "<h2>Findings (1)</h2>"})
            QVERIFY2(html.contains(part), part);
        services.answerSave(ScriptedServices::Answer::written);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0][0].toString(), QStringLiteral("Report saved. Open it and print or save as PDF."));
    }

    // A written file is confirmed while the results are on show, a cancel
    // ends silently, and a failed write always says so, with the file's name
    // and the system's reason: the user must not close the window believing
    // the list is saved.
    void onlyAWrittenFileIsConfirmedAndAFailureAlwaysSaid_data() {
        QTest::addColumn<ScriptedServices::Answer>("answer");
        QTest::addColumn<bool>("shownWhenAnswered");
        QTest::addColumn<QString>("said");  // "" for nothing; %1 the file's name
        // The %1 stays open here because each row is run for both exports, whose file names
        // differ; the test fills it in.
        const QString failure = QStringLiteral("Could not save %1: No space left on device.");
        // Only a part of the message, as the two exports word it differently: "Clean list saved."
        // and "Report saved. Open it and print or save as PDF."
        QTest::newRow("written") << ScriptedServices::Answer::written << true << QStringLiteral("saved");
        QTest::newRow("cancelled") << ScriptedServices::Answer::cancelled << true << QString();
        QTest::newRow("write failed") << ScriptedServices::Answer::failed << true << failure;
        // The expected text is the same as for the plain failure: the file is named once, without
        // its path.
        QTest::newRow("write failed, path named") << ScriptedServices::Answer::failedWithPath << true << failure;
        // With the view hidden a failure is still told, while the row below expects a success to
        // pass in silence.
        QTest::newRow("write failed, view hidden") << ScriptedServices::Answer::failed << false << failure;
        QTest::newRow("written, view gone meanwhile") << ScriptedServices::Answer::written << false << QString();
    }
    void onlyAWrittenFileIsConfirmedAndAFailureAlwaysSaid() {
        QFETCH(ScriptedServices::Answer, answer);
        QFETCH(bool, shownWhenAnswered);
        QFETCH(QString, said);
        // Runs each case for the CSV and then for the report, with a new model each time. The
        // record of saves is not cleared in between, hence back() below rather than a fixed index.
        for (const bool report : {false, true}) {
            ResultsModel model;
            QSignalSpy messages(&model, &ResultsModel::message);
            const auto before = h->controller->outcome();
            if (report)
                model.exportReport();
            else
                model.exportCsv();
            // Set after the export and before the answer, as when the view goes away while the
            // dialog is up.
            model.setProperty("shown", shownWhenAnswered);
            const QString name = QString::fromStdString(services.saves.back().suggestedName);
            services.answerSave(answer);
            QCOMPARE(messages.size(), said.isEmpty() ? 0 : 1);
            // Failure texts are compared whole, with the file name filled in; a success only has
            // to contain the word given.
            if (said.contains(QLatin1String("%1")))
                QCOMPARE(messages.first().first().toString(), said.arg(name));
            else if (!said.isEmpty())
                QVERIFY2(messages.first().first().toString().contains(said), qPrintable(messages.first().first().toString()));
            // A save never changes what is on screen, nor raises an error line.
            QCOMPARE(h->controller->outcome(), before);
            QVERIFY(!h->controller->error());
        }
    }

    void dialogOutlivesTheView() {
        // Made with new so that it can be deleted between the request and the answer. The real
        // check is that the answer runs without a crash; the count after it only confirms the
        // single request.
        auto* model = new ResultsModel;
        model->exportCsv();
        delete model;
        services.answerSave(ScriptedServices::Answer::written);  // must not touch the deleted view
        QCOMPARE(services.saves.size(), std::size_t(1));
    }

    void buttonsAndShortcutInTheView() {
        QVERIFY(h->show(QStringLiteral("ResultsView"), 1000, 1600));
        QQuickItem* exportButton = nullptr;
        // The lookup is inside the condition so that it is repeated on each try, until the item
        // exists and is visible.
        QTRY_VERIFY((exportButton = h->item("exportButton")) && exportButton->isVisible());
        // The labels stay as written; the tooltip names the shortcut.
        QCOMPARE(exportButton->property("text").toString(), QStringLiteral("Export CSV"));
        QCOMPARE(h->item("reportButton")->property("text").toString(), QStringLiteral("Printable report"));
        QCOMPARE(exportButton->property("toolTip").toString(), QStringLiteral("Export CSV (Ctrl+S)"));

        // Chosen through the controller, because the view has a model of its own that the test
        // does not hold. The bytes compared below show that the button exports this table.
        h->controller->selectTable(1);
        QTest::mouseClick(h->window, Qt::LeftButton, {},
                          exportButton->mapToScene(QPointF(exportButton->width() / 2, 10)).toPoint());
        QTRY_COMPARE(services.saves.size(), std::size_t(1));
        QCOMPARE(services.saves[0].bytes, kRemovedCsv);
        services.answerSave(ScriptedServices::Answer::written);
        QObject* bar = h->root->findChild<QObject*>(QStringLiteral("resultsSnackbar"));
        QVERIFY(bar);
        QTRY_VERIFY(bar->property("opened").toBool());
        QCOMPARE(bar->property("text").toString(), QStringLiteral("Removed saved."));

        QTest::keySequence(h->window, QKeySequence(QStringLiteral("Ctrl+S")));
        QTRY_COMPARE(services.saves.size(), std::size_t(2));
        QCOMPARE(services.saves[1].suggestedName, std::string("tarnwick-removed.csv"));
        // Answered before the next click, so that one save at a time is waiting.
        services.answerSave(ScriptedServices::Answer::cancelled);

        QQuickItem* report = h->item("reportButton");
        QTest::mouseClick(h->window, Qt::LeftButton, {}, report->mapToScene(QPointF(report->width() / 2, 10)).toPoint());
        QTRY_COMPARE(services.saves.size(), std::size_t(3));
        QCOMPARE(services.saves[2].suggestedName, std::string("tarnwick-report.html"));

        // The view is hidden (the window narrowed) before the file is written:
        // no message.
        QMetaObject::invokeMethod(bar, "close");
        // The bar must be gone first, or the earlier "Removed saved." would be taken for a new
        // message in the last check.
        QTRY_VERIFY(!bar->property("visible").toBool());
        h->root->setVisible(false);
        services.answerSave(ScriptedServices::Answer::written);
        // A message that must not come cannot be waited for, so the test gives it 50 ms to appear
        // and then looks.
        QTest::qWait(50);
        QVERIFY(!bar->property("visible").toBool());
        h->root->setVisible(true);
    }
};

// Supplies main(). The moc include after it is needed because the Q_OBJECT class is declared in a
// .cpp and not in a header.
QTEST_MAIN(ExportsTest)
#include "exports_qttest.moc"
