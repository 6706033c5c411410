// The whole page worked with the keyboard alone: Tab reaches every control
// in reading order, each control has a name for screen readers, and a list
// can be chosen, cleaned and exported without the mouse. Also a file dropped
// on the page, which goes the way of a chosen one.
#include <QAccessible>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

#include "cleaning/cleaning_tool.h"
#include "rendering.h"
#include "scratch_file.h"
#include "screen_fixture.h"

using namespace tarnwick;

// The clean list of the three contacts the keyboard test loads, with every
// column of the list as read and the note after them.
constexpr char kContactsAllColumns[] = "Name,Email,Note\r\nAnn,ann@example.com,\r\nBo,bo@gmail.com,\r\n";

class KeyboardTest : public QObject {
    Q_OBJECT

    ScriptedServices services;
    std::unique_ptr<ScreenHarness> h;

    // The object names along the Tab chain from `startName`, once round;
    // every control on the way must carry an accessible name.
    QStringList tabChain(const QString& startName, bool forward = true) {
        QStringList order;
        QQuickItem* start = h->item(startName);
        if (!start) return {QStringLiteral("<no %1>").arg(startName)};
        QQuickItem* current = start;
        do {
            order << (current->objectName().isEmpty() ? QStringLiteral("<unnamed %1>").arg(current->metaObject()->className())
                                                      : current->objectName());
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(current);
            if (!accessible || accessible->text(QAccessible::Name).isEmpty()) order.last() += QLatin1String(" (no name)");
            current = current->nextItemInFocusChain(forward);
        } while (current && current != start && order.size() < 60);
        return order;
    }
    QQuickItem* focused() { return h->window->activeFocusItem(); }
    void press(Qt::Key key) { QTest::keyClick(h->window, key); }

private slots:
    void initTestCase() {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/|ReferenceError|TypeError")));
        h = std::make_unique<ScreenHarness>(cleaningTool(), services);
        QVERIFY(h->show(QStringLiteral("ToolPage"), 1280, 720));
    }
    void cleanupTestCase() { h.reset(); }
    void init() {
        h->controller->startOver();
        services.pickCalls.clear();
        h->resize(1280, 720);
    }

    void tabOrderOfTheWholePage() {
        h->controller->loadSample();
        h->controller->run();
        QTRY_VERIFY(h->item("dataTableFrame") && h->item("dataTableFrame")->isVisible());
        QStringList expected{
            "sampleButton", "startOverButton",                                      // header
            "chooseButton", "select_email", "select_name", "select_typos", "select_roles", "runButton",  // form
            "metricTiles", "summaryLabel", "reportButton", "exportButton", "exportAllColumnsButton",  // results
            "chip_high", "chip_medium", "chip_low"};
        // Every finding, then the table switch as one stop, on the table shown.
        for (std::size_t i = 0; i < h->controller->outcome()->findings.size(); ++i) expected << "findingCard";
        expected << "segment_0" << "searchField" << "dataTableFrame";
        QCOMPARE(tabChain(QStringLiteral("sampleButton")).join(QLatin1Char(',')), expected.join(QLatin1Char(',')));

        // Another table chosen with the arrow keys: its tab is the one stop,
        // going forwards and backwards.
        h->item("segment_0")->forceActiveFocus(Qt::TabFocusReason);
        press(Qt::Key_Right);
        QTRY_COMPARE(h->controller->selectedTable(), std::size_t(1));
        QCOMPARE(focused()->objectName(), QStringLiteral("segment_1"));
        expected.replace(expected.indexOf(QStringLiteral("segment_0")), QStringLiteral("segment_1"));
        QCOMPARE(tabChain(QStringLiteral("sampleButton")).join(QLatin1Char(',')), expected.join(QLatin1Char(',')));
        QStringList backwards = tabChain(QStringLiteral("sampleButton"), false);
        std::reverse(backwards.begin() + 1, backwards.end());
        QCOMPARE(backwards.join(QLatin1Char(',')), expected.join(QLatin1Char(',')));
        h->controller->selectTable(0);

        // Narrow: the header's menu button, then the form alone.
        h->resize(800, 720);
        QTRY_VERIFY(h->item("moreButton") && h->item("moreButton")->isVisible());
        QCOMPARE(tabChain(QStringLiteral("moreButton")),
                 (QStringList{"moreButton", "chooseButton", "select_email", "select_name", "select_typos",
                              "select_roles", "runButton"}));
    }

    // Every control the Tab key reaches shows that it has the focus: with
    // the focus there, a ring's worth of pixels (the control's perimeter)
    // differs from the unfocused picture by at least 3:1, in both themes.
    void focusIsVisible_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void focusIsVisible() {
        QFETCH(bool, dark);
        h->theme->setForcedDark(dark);
        h->controller->loadSample();
        h->controller->run();
        QTRY_VERIFY(h->item("dataTableFrame") && h->item("dataTableFrame")->isVisible());
        QStringList unseen;
        for (const QString& name : tabChain(QStringLiteral("sampleButton"))) {
            QQuickItem* control = h->item(name);
            QVERIFY2(control, qPrintable(name));
            // Focused once first, so the pane scrolls it into view before
            // the two pictures are taken.
            control->forceActiveFocus(Qt::TabFocusReason);
            // The title draws no focus and scrolls nothing.
            h->item("titleLabel")->forceActiveFocus();
            QTest::qWait(250);  // transitions of the last control settle
            const QImage before = grabScene(h->window);
            control->forceActiveFocus(Qt::TabFocusReason);
            QTest::qWait(250);  // before any tooltip, which waits 600 ms
            const QImage after = grabScene(h->window);
            const QRect around = sceneRect(control).adjusted(-6, -6, 6, 6) & after.rect();
            int changed = 0;
            for (int y = around.top(); y <= around.bottom(); ++y)
                for (int x = around.left(); x <= around.right(); ++x)
                    if (contrastRatio(QColor(before.pixel(x, y)), QColor(after.pixel(x, y))) >= 3.0) ++changed;
            const int perimeter = 2 * (sceneRect(control).width() + sceneRect(control).height());
            if (changed < perimeter) unseen << QStringLiteral("%1 (%2 of %3)").arg(name).arg(changed).arg(perimeter);
        }
        h->theme->setForcedDark(false);
        QVERIFY2(unseen.isEmpty(), qPrintable(QStringLiteral("focus hard to see on: ") + unseen.join(QLatin1String(", "))));
    }

    void chooseCleanAndExportWithoutTheMouse() {
        services.picks.push_back(std::make_unique<ScriptedFile>(
            "contacts.csv", 80, "Name,Email\nAnn,ann@example.com\nBo,bo@gmial.com\nCy,not an address\n"));
        h->item("sampleButton")->forceActiveFocus(Qt::TabFocusReason);
        press(Qt::Key_Tab);
        press(Qt::Key_Tab);
        QCOMPARE(focused()->objectName(), QStringLiteral("chooseButton"));
        press(Qt::Key_Space);
        QTRY_VERIFY(h->controller->inputsReady());
        QCOMPARE(h->item("loadedLine")->property("text").toString(), QStringLiteral("contacts.csv \u00b7 3 rows"));

        // Past the four option fields to the run button.
        for (int i = 0; i < 5; ++i) press(Qt::Key_Tab);
        QCOMPARE(focused()->objectName(), QStringLiteral("runButton"));
        press(Qt::Key_Return);
        QTRY_VERIFY(h->controller->outcome());

        // The figures and the summary, then the exports.
        press(Qt::Key_Tab);
        QCOMPARE(focused()->objectName(), QStringLiteral("metricTiles"));
        press(Qt::Key_Tab);
        QCOMPARE(focused()->objectName(), QStringLiteral("summaryLabel"));
        press(Qt::Key_Tab);
        QCOMPARE(focused()->objectName(), QStringLiteral("reportButton"));
        press(Qt::Key_Tab);
        QCOMPARE(focused()->objectName(), QStringLiteral("exportButton"));
        press(Qt::Key_Return);
        QCOMPARE(services.saves.size(), std::size_t(1));
        QCOMPARE(services.saves[0].suggestedName, std::string("tarnwick-clean-list.csv"));
        QCOMPARE(services.saves[0].bytes, std::string("Email,Name,Domain,Note\r\nann@example.com,Ann,example.com,\r\n"
                                                      "bo@gmail.com,Bo,gmail.com,\r\n"));
        services.answerSave(ScriptedServices::Answer::written);

        // Next to it, the same rows with every column of the list.
        press(Qt::Key_Tab);
        QCOMPARE(focused()->objectName(), QStringLiteral("exportAllColumnsButton"));
        press(Qt::Key_Return);
        QCOMPARE(services.saves.size(), std::size_t(2));
        QCOMPARE(services.saves[1].suggestedName, std::string("tarnwick-clean-list-all-columns.csv"));
        QCOMPARE(services.saves[1].bytes, std::string(kContactsAllColumns));
        services.answerSave(ScriptedServices::Answer::written);
    }

    void shortcutsFromAnywhereOnThePage() {
        h->controller->loadSample();
        h->item("sampleButton")->forceActiveFocus(Qt::TabFocusReason);
        QTest::keySequence(h->window, QKeySequence(QStringLiteral("Ctrl+Return")));
        QTRY_VERIFY(h->controller->outcome());
        QTest::keySequence(h->window, QKeySequence(QStringLiteral("Ctrl+F")));
        QTRY_COMPARE(focused()->objectName(), QStringLiteral("searchField"));
        QTest::keyClick(h->window, Qt::Key_A);
        QCOMPARE(h->controller->searchText(), std::string("a"));
        const std::size_t before = services.saves.size();
        QTest::keySequence(h->window, QKeySequence(QStringLiteral("Ctrl+S")));
        QCOMPARE(services.saves.size(), before + 1);
        QCOMPARE(services.saves.back().suggestedName, std::string("tarnwick-clean-list.csv"));
        services.answerSave(ScriptedServices::Answer::cancelled);
        // The search field keeps the focus but leaves the shortcuts alone.
        QCOMPARE(focused()->objectName(), QStringLiteral("searchField"));
        QTest::keySequence(h->window, QKeySequence(QStringLiteral("Ctrl+O")));
        QCOMPARE(services.pickCalls.size(), std::size_t(1));
        const auto firstOutcome = h->controller->outcome();
        QTest::keySequence(h->window, QKeySequence(QStringLiteral("Ctrl+Return")));
        QTRY_VERIFY(h->controller->outcome() && h->controller->outcome() != firstOutcome);
    }

    // Not keyboard, but the page as a whole: a file dropped anywhere on it.
    void droppedOnThePage() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("dropped.csv"));
        QVERIFY(writeScratchFile(path, "email\nann@example.com\n"));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        const QPoint at(1000, 400);  // over the results pane
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(h->window, &enter);
        QTRY_VERIFY(h->item("dropHint")->isVisible());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(h->window, &drop);
        QTRY_VERIFY(h->controller->inputsReady());
        QCOMPARE(h->item("loadedLine")->property("text").toString(), QStringLiteral("dropped.csv \u00b7 1 rows"));
        QTRY_VERIFY(!h->item("dropHint")->isVisible());
    }
};

QTEST_MAIN(KeyboardTest)
#include "keyboard_qttest.moc"
