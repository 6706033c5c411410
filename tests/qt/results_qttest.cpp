// The results view: its model against outcomes of every shape (limits,
// chips, table switch, search, tints), and the parts that live in QML (tile
// layout, the search field that belongs to the shown table, keyboard use).
#include <QAccessible>
#include <QQmlProperty>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <functional>

#include "screen_fixture.h"
#include "screens/results_model.h"

using namespace tarnwick;

namespace {

// The number goes into both texts, so finding(Severity::high, 2) has the title "Finding 2" and the
// detail "2 rows need a look." Tests tell findings apart by these titles.
Finding finding(Severity severity, int i) {
    return {severity, "Finding " + std::to_string(i), std::to_string(i) + " rows need a look."};
}

// Reads one key of each record as text, in list order. Booleans come out as "true" or "false",
// which is why the `selected` checks compare strings, and a record without the key gives an empty
// string.
QStringList field(const RecordListModel* model, const char* name) {
    QStringList out;
    for (const QVariantMap& record : model->items()) out << record.value(QLatin1String(name)).toString();
    return out;
}

// The shown rows' first cells, header row left out.
QStringList firstCells(const ResultRowsModel* rows) {
    QStringList out;
    // Starts at 1 because row 0 of the model is the header. A model without rows gives an empty
    // list.
    for (int r = 1; r < rows->rowCount(); ++r) out << rows->data(rows->index(r, 0), Qt::DisplayRole).toString();
    return out;
}

// `cleanRows` sizes the first table and its metric. The other two tables stay the same, so tests
// can count on rows 7, 9 and 12 under "Removed" and row 4 under "Typos corrected".
RunOutcome threeTables(std::size_t cleanRows) {
    RunOutcome o;
    o.metrics = {{"Rows", "254", Tone::neutral}, {"Clean, unique", std::to_string(cleanRows), Tone::good}};
    o.summary = "A summary.";
    o.tables.push_back(cleanList(cleanRows));
    // The severities run parallel to the rows: row 7 is high, 9 medium, 12 low.
    // tintOnlyOnRemovedRows() repeats this order, so change both together. The "Typos corrected"
    // table gets no severities and must stay without a tint.
    o.tables.push_back(makeTable("Removed", {"Row", "Name", "Original", "Reason"},
                                 {{"7", "Ann", "ann@", "Not a valid email address"},
                                  {"9", "Bo", "bo@gmial.com", "Domain typo (did you mean gmail.com?)"},
                                  {"12", "Cy", "", "No email"}},
                                 std::vector<Severity>{Severity::high, Severity::medium, Severity::low}));
    o.tables.push_back(makeTable("Typos corrected", {"Row", "Name", "Original", "Corrected"},
                                 {{"4", "Di", "di@hotmial.com", "di@hotmail.com"}}));
    return o;
}

}  // namespace

// One harness, and so one controller and one window, serves all the tests. A test puts an outcome
// in with showOutcome() and then looks at it twice: through a ResultsModel of its own, which reads
// the same shared state without being handed it, and through the items of the window. What a test
// changes stays changed for the next one unless init() or the test itself puts it back.
class ResultsTest : public QObject {
    Q_OBJECT

    ScriptedServices services;
    // Stands before the harness, which is built from its spec, so the harness goes first when
    // members are destroyed.
    FixedTool tool;
    std::unique_ptr<ScreenHarness> h;

    // Sets what the tool gives next and runs it through the controller, the way a user's run would
    // go. A QVERIFY that fails in a helper returns from the helper alone: the test is marked as
    // failed, but its body goes on.
    void showOutcome(RunOutcome outcome) {
        *tool.next = std::move(outcome);
        // The outcome is checked right after this call without waiting, so the run has to be
        // finished when run() returns.
        h->controller->run();
        QVERIFY(h->controller->outcome());
    }
    // Typing into whatever has the focus (QTest types strings into widgets only).
    void type(const char* text) {
        // Sends one key click per character to the window, which passes it to the focused item.
        // Callers therefore click the field and wait for its focus first.
        for (const char* c = text; *c; ++c) QTest::keyClick(h->window, *c);
    }
    // False for an item that is hidden, itself or through a parent, and also when no item has the
    // name. A negative check thus holds whether the view hides the item or doesn't build it.
    bool shown(const QString& name) {
        QQuickItem* found = h->item(name);
        return found && found->isVisible();
    }
    // Clicks the centre of the item, turned into scene coordinates because the event goes to the
    // window and not to the item. The point has to lie inside the window to hit anything.
    void click(QQuickItem* target) {
        QVERIFY(target && target->isVisible() && target->isEnabled());
        QTest::mouseClick(h->window, Qt::LeftButton, {},
                          target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    }

private slots:
    void initTestCase() {
        // Set before the view is built, so that warnings raised while the QML loads count too. The
        // pattern catches messages that name a file under qrc:/ as well as script errors.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/|ReferenceError|TypeError")));
        h = std::make_unique<ScreenHarness>(tool.spec(), services);
        QVERIFY(h->show(QStringLiteral("ResultsView"), 1000, 2400));
    }
    // Closes the window while the test run is still going, with the services and the tool still
    // alive.
    void cleanupTestCase() { h.reset(); }

    // Runs before each test and before each data row. It drops the last outcome and undoes the
    // widths set by tileLayout(). Theme and language are not reset here, so the tests that change
    // them switch back themselves.
    void init() {
        h->controller->startOver();
        h->resize(1000, 2400);
    }

    // Relies on init() having dropped the outcome of any earlier test. After that one run has to
    // swap the two parts of the view: the scroll area appears and the empty state goes.
    void emptyStateBeforeAnyRun() {
        QVERIFY(shown("emptyState"));
        QVERIFY(!shown("resultsScroll"));
        QCOMPARE(h->item("emptyTitle")->property("text").toString(), QStringLiteral("Your results will appear here"));
        showOutcome(threeTables(3));
        QTRY_VERIFY(shown("resultsScroll"));
        QVERIFY(!shown("emptyState"));
    }

    // `width` is the window's, and `perLine` lists how many tiles each line holds from the top, so
    // {2, 2, 1} is five tiles on three lines.
    void tileLayout_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("metrics");
        QTest::addColumn<QList<int>>("perLine");
        QTest::newRow("5 wide") << 1000 << 5 << QList<int>{3, 2};
        // This row and the next pin the point where the layout changes: at 701 five tiles stand as
        // 3 and 2, and one pixel less makes them 2, 2 and 1.
        QTest::newRow("5 at 701") << 701 << 5 << QList<int>{3, 2};
        QTest::newRow("5 at 700") << 700 << 5 << QList<int>{2, 2, 1};
        QTest::newRow("5 narrow") << 420 << 5 << QList<int>{2, 2, 1};
        // Four tiles fill one line, while five at the same width are split 3 and 2: the line
        // length depends on the number of tiles as well as on the width.
        QTest::newRow("4 wide") << 1000 << 4 << QList<int>{4};
        QTest::newRow("8 wide") << 977 << 8 << QList<int>{4, 4};
        QTest::newRow("6 wide") << 839 << 6 << QList<int>{3, 3};
    }
    void tileLayout() {
        QFETCH(int, width);
        QFETCH(int, metrics);
        QFETCH(QList<int>, perLine);
        RunOutcome o;
        for (int i = 0; i < metrics; ++i) o.metrics.push_back({"Metric " + std::to_string(i), "1", Tone::neutral});
        showOutcome(o);
        // Resized after the outcome is in, so the tiles have to be laid out anew for a width they
        // were not created at.
        h->resize(width, 2400);
        QList<QQuickItem*> tiles;
        // The macro evaluates its expression again on each attempt, so the assignment inside it
        // refreshes `tiles` until the number is right. The pointers stay good for the rest of the
        // test because no other outcome follows.
        QTRY_COMPARE((tiles = findItems(h->root, QStringLiteral("metricTile"))).size(), metrics);
        QQuickItem* area = h->item("metricTiles");
        // New tiles start at the origin until the line layout places them.
        QTRY_VERIFY(tiles[1]->x() > 0 || tiles[1]->y() > 0);
        // Counts tiles per line by watching for a change of y, which needs them in layout order,
        // as findItems() returns them. For y values 0, 0, 0, 90, 90 it gives {3, 2}.
        const auto lineLengths = [&] {
            QList<int> lines;
            // Below any y a tile can have, so the first tile always opens a line and lines.last()
            // has something to count in.
            qreal lastY = -1;
            for (QQuickItem* tile : tiles) {
                if (tile->y() != lastY) lines << 0;
                lastY = tile->y();
                ++lines.last();
            }
            return lines;
        };
        QTRY_COMPARE(lineLengths(), perLine);
        // What is left after the gaps, shared equally. With three on a line and a pane 1000 wide
        // that is (1000 - 2 * 8) / 3 = 328. A shorter last line keeps this width instead of
        // stretching.
        QTRY_COMPARE(tiles.first()->width(), (area->width() - (perLine.first() - 1) * 8) / perLine.first());
        for (QQuickItem* tile : tiles) {
            // Equal widths, inside the pane.
            QCOMPARE(tile->width(), tiles.first()->width());
            // Half a pixel of slack for fractional widths, which may not add up exactly.
            QVERIFY(tile->x() + tile->width() <= area->width() + 0.5);
        }
        // 8 pixels apart.
        QVERIFY(qAbs(tiles[1]->x() - tiles[0]->x() - tiles[0]->width() - 8) < 0.5);
        // A full line spans the pane.
        QVERIFY(qAbs(perLine.first() * tiles.first()->width() + (perLine.first() - 1) * 8 - area->width()) < 1);
    }

    void chipsOnlyForSeveritiesThatOccur() {
        // Made before there is an outcome and not told of the later ones: it has to follow the
        // controller by itself through all three runs.
        ResultsModel model;
        RunOutcome o;
        // Given out of order on purpose: low, high, medium, high must still become the chips High
        // 2, Medium 1, Low 1, sorted by severity and not by first appearance.
        o.findings = {finding(Severity::low, 1), finding(Severity::high, 2), finding(Severity::medium, 3),
                      finding(Severity::high, 4)};
        showOutcome(o);
        QCOMPARE(field(model.chips(), "label"), (QStringList{"High 2", "Medium 1", "Low 1"}));
        QCOMPARE(field(model.findings(), "title").size(), 4);

        o.findings = {finding(Severity::info, 1)};
        showOutcome(o);
        QCOMPARE(field(model.chips(), "label"), QStringList{"Info 1"});

        // Without findings there are no chips, and the whole section leaves the view instead of
        // standing there empty.
        o.findings.clear();
        showOutcome(o);
        QCOMPARE(model.chips()->count(), 0);
        QVERIFY(!model.hasFindings());
        QVERIFY(!shown("findings"));
    }

    // Three tones and four severities each get their colour from the theme, apart from low, which
    // has a fixed one. A finding and the chip that filters for it must agree.
    void coloursThatCarryMeaning() {
        RunOutcome o;
        o.metrics = {{"A", "1", Tone::good}, {"B", "2", Tone::warn}, {"C", "3", Tone::neutral}};
        o.findings = {finding(Severity::high, 1), finding(Severity::medium, 2), finding(Severity::low, 3),
                      finding(Severity::info, 4)};
        showOutcome(o);
        ResultsModel model;
        // Reads the list afresh at each call, so the same lambda serves before and after the
        // change of theme.
        const auto accents = [](const RecordListModel* list) {
            QList<QColor> out;
            for (const QVariantMap& record : list->items()) out << record.value("accent").value<QColor>();
            return out;
        };
        const StatusPalette* status = h->theme->status();
        QCOMPARE(accents(model.metrics()), (QList<QColor>{status->success(), status->caution(), h->theme->onSurface()}));
        // Low keeps the light theme's primary in both themes.
        const QList<QColor> severities{status->danger(), status->caution(), QColor(0xFF0681AEu), h->theme->outline()};
        QCOMPARE(accents(model.findings()), severities);
        QCOMPARE(accents(model.chips()), severities);
        h->theme->setForcedDark(true);
        QCOMPARE(accents(model.findings())[2], QColor(0xFF0681AEu));
        // The palette is asked for again rather than through `status`, which was fetched under the
        // light theme.
        QCOMPARE(accents(model.findings())[0], h->theme->status()->danger());
        QVERIFY(accents(model.findings())[0] != severities[0]);  // the dark theme's own danger colour
        // The theme belongs to the shared harness, and init() doesn't touch it, so later tests
        // would otherwise run dark.
        h->theme->setForcedDark(false);
    }

    void chipTogglesTheFilter() {
        RunOutcome o;
        o.findings = {finding(Severity::high, 1), finding(Severity::low, 2), finding(Severity::high, 3)};
        showOutcome(o);
        ResultsModel model;
        QQuickItem* low = nullptr;
        // Looked up again on each attempt, since the chip may not exist yet right after the run.
        // `low` holds the item once the wait succeeds.
        QTRY_VERIFY((low = h->item("chip_low")) && low->isVisible());
        // For screen readers a toggle button that says what it filters.
        QAccessibleInterface* lowChip = QAccessible::queryAccessibleInterface(low);
        QCOMPARE(lowChip->role(), QAccessible::Button);
        QVERIFY(lowChip->state().checkable && !lowChip->state().checked);
        QCOMPARE(lowChip->text(QAccessible::Name), QStringLiteral("Filter findings: Low, 1"));
        click(low);
        QTRY_VERIFY(lowChip->state().checked);
        // The filter hides findings but leaves both chips in place. They stand in severity order,
        // high before low, so the second "selected" value is the one that turns true.
        QTRY_COMPARE(field(model.findings(), "title"), QStringList{"Finding 2"});
        QCOMPARE(field(model.chips(), "selected"), (QStringList{"false", "true"}));
        // The list in the view follows.
        QTRY_COMPARE(findItems(h->item("findings"), QStringLiteral("findingCard")).size(), 1);
        // A second click on the chosen chip takes the filter off, and the findings come back in
        // outcome order with high and low mixed.
        click(h->item("chip_low"));
        QTRY_COMPARE(field(model.findings(), "title"), (QStringList{"Finding 1", "Finding 2", "Finding 3"}));
        QCOMPARE(field(model.chips(), "selected"), (QStringList{"false", "false"}));
        click(h->item("chip_high"));
        QTRY_COMPARE(field(model.findings(), "title"), (QStringList{"Finding 1", "Finding 3"}));
    }

    // An empty `filter` means none is set, and an empty `note` means the line is hidden. 300 and
    // 301 sit on either side of the limit.
    void atMost300Findings_data() {
        QTest::addColumn<int>("high");
        QTest::addColumn<int>("low");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("cards");
        QTest::addColumn<QString>("note");
        QTest::newRow("300") << 300 << 0 << "" << 300 << "";
        QTest::newRow("301") << 301 << 0 << "" << 300 << "Showing 300 of 301. The printable report lists them all.";
        // The limit applies after the filter: of 306 findings 5 are low, so all 5 show and no note
        // is needed, although the unfiltered list would be cut.
        QTest::newRow("filter under the limit") << 301 << 5 << "low" << 5 << "";
        // The note counts what the filter matches: 450 and not the 452 of the whole outcome.
        QTest::newRow("filter over the limit") << 2 << 450 << "low" << 300
                                               << "Showing 300 of 450. The printable report lists them all.";
    }
    void atMost300Findings() {
        QFETCH(int, high);
        QFETCH(int, low);
        QFETCH(QString, filter);
        QFETCH(int, cards);
        QFETCH(QString, note);
        RunOutcome o;
        for (int i = 0; i < high; ++i) o.findings.push_back(finding(Severity::high, i));
        // Numbered on from the high ones, so with 301 of those the first low finding is "Finding
        // 301". The check of the first title below depends on it.
        for (int i = 0; i < low; ++i) o.findings.push_back(finding(Severity::low, high + i));
        showOutcome(o);
        ResultsModel model;
        // This is a toggle, and two data rows in turn use "low". The second one would switch the
        // filter off again if it outlived init() and the new run.
        if (!filter.isEmpty()) model.toggleSeverityFilter(filter);
        QCOMPARE(model.findings()->count(), cards);
        QCOMPARE(model.findingsNote(), note);
        // In outcome order, from the first of the filter's findings.
        QCOMPARE(model.findings()->get(0).value("title").toString(),
                 QStringLiteral("Finding %1").arg(filter.isEmpty() ? 0 : high));
        QTRY_COMPARE(h->item("findingsNote")->isVisible(), !note.isEmpty());
        QCOMPARE(h->item("findingsNote")->property("text").toString(), note);
    }

    void atMost200Rows() {
        showOutcome(threeTables(250));
        ResultsModel model;
        // The count of matching data rows before the limit is applied, without the header.
        // rowCount() differs on both points: it stops at 200 and adds the header.
        QCOMPARE(model.matchCount(), 250);
        QCOMPARE(model.rows()->rowCount(), 201);  // the header row and 200 rows
        QCOMPARE(firstCells(model.rows()).first(), QStringLiteral("user1@example.com"));
        QCOMPARE(firstCells(model.rows()).last(), QStringLiteral("user200@example.com"));
        QCOMPARE(model.rowNote(), QStringLiteral("Showing 200 of 250 rows. Export the CSV for all of them."));
        QTRY_VERIFY(shown("rowNote"));

        // Narrowed to 111 matches (user1, user10-19, user100-199): all shown, no note.
        model.setSearch(QStringLiteral("user1"));
        QCOMPARE(model.matchCount(), 111);
        QCOMPARE(model.rows()->rowCount(), 112);
        QVERIFY(model.rowNote().isEmpty());
        QTRY_VERIFY(!shown("rowNote"));

        // 201 matches: the note names the count of matching rows, not of the table.
        model.setSearch(QStringLiteral("example"));
        // All 250 addresses contain "example", so the list is cut again and the note comes back
        // with the full count.
        QCOMPARE(model.rowNote(), QStringLiteral("Showing 200 of 250 rows. Export the CSV for all of them."));
        model.setSearch(QStringLiteral("1"));  // the rows whose number holds a 1
        // Counted here instead of written down: 19 numbers up to 99, 100 from 100 to 199 and 14
        // from 200 to 250 make 133, which is under the limit, so there is no note.
        int withOne = 0;
        for (int i = 1; i <= 250; ++i) withOne += QString::number(i).contains('1') ? 1 : 0;
        QCOMPARE(model.matchCount(), withOne);
        QVERIFY(model.rowNote().isEmpty());
    }

    // `first` holds the first cell of each row that should be left, and an empty list means no
    // match. The rows for table 1 search cells other than an address: a row number and a reason.
    void searchIgnoresCaseAndSurroundingSpaces_data() {
        QTest::addColumn<int>("table");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("first");
        // The @ closes the number, and the search has to match across it in the lower-case
        // address.
        QTest::newRow("capitals") << 0 << "USER25@" << QStringList{"user25@example.com"};
        QTest::newRow("spaces around") << 0 << "  Person 24  " << QStringList{"user24@example.com"};
        QTest::newRow("inner space counts") << 0 << "person 2 4" << QStringList{};
        QTest::newRow("row number") << 1 << "12" << QStringList{"12"};
        QTest::newRow("reason") << 1 << "DID YOU MEAN" << QStringList{"9"};
        // Trimmed, this is an empty search, which filters nothing: all three removed rows stay.
        QTest::newRow("only spaces") << 1 << "   " << QStringList{"7", "9", "12"};
    }
    void searchIgnoresCaseAndSurroundingSpaces() {
        QFETCH(int, table);
        QFETCH(QString, search);
        QFETCH(QStringList, first);
        showOutcome(threeTables(30));
        ResultsModel model;
        // The table comes first, because switching tables empties the search.
        model.selectTable(table);
        model.setSearch(search);
        // The controller keeps the text as typed; the model trims for matching.
        QCOMPARE(QString::fromStdString(h->controller->searchText()), search);
        QCOMPARE(firstCells(model.rows()), first);
    }

    // The cells on screen are the model's after every search and switch
    // (they are updated in place, not built anew), and a cell's text is
    // drawn as written: markup in a file is not formatted.
    void drawnCellsFollowTheModel() {
        RunOutcome outcome = threeTables(250);
        // Puts the same name in twice, once with markup and once bare, so that the widths of the
        // two drawn texts can be compared at the end.
        outcome.tables[2] = makeTable("Typos corrected", {"Row", "Name", "Original", "Corrected"},
                                      {{"4", "<b>Di</b>", "di@hotmial.com", "di@hotmail.com"}, {"5", "Di", "x", "y"}});
        showOutcome(std::move(outcome));
        ResultsModel model;
        QTRY_VERIFY(shown("dataTable"));
        QQuickItem* table = h->item("dataTable");
        // The texts drawn in the view's first column, top to bottom, header left out.
        const auto drawnColumn = [&](int) {
            // The cells are children of the view's content item, among other items. A valid
            // "display" property tells them apart, and the visibility check leaves out cells that
            // are kept but not in use.
            auto* content = table->property("contentItem").value<QQuickItem*>();
            QList<QQuickItem*> cells;
            for (QQuickItem* cell : content->childItems())
                if (cell->isVisible() && cell->property("display").isValid()) cells << cell;
            // Larger than any x, so the smallest cell position wins. That is the left edge of the
            // first column.
            qreal first = 1e9;
            for (QQuickItem* cell : cells) first = std::min(first, cell->x());
            // Sorted by y, so its values come out top to bottom whatever order the child items
            // have.
            QMap<qreal, QString> byRow;
            for (QQuickItem* cell : cells)
                if (qAbs(cell->x() - first) < 0.5) byRow.insert(cell->y(), cell->property("display").toString());
            QStringList out = byRow.values();
            // The topmost entry is the header cell. An empty map is left alone, as the view may
            // have no cells for a moment.
            if (!out.isEmpty()) out.removeFirst();
            return out;
        };
        const auto settle = [&] { QTest::qWait(50); };

        settle();
        // Compares all 200 shown rows, so it holds only if the view has a cell for each of them,
        // not just for a few at the top.
        QCOMPARE(drawnColumn(0), firstCells(model.rows()));
        model.setSearch(QStringLiteral("user7"));
        QTRY_COMPARE(drawnColumn(0), firstCells(model.rows()));
        // user7 and user70 to user79 match: 1 + 10 = 11.
        QCOMPARE(firstCells(model.rows()).size(), 11);
        model.selectTable(1);
        QTRY_COMPARE(drawnColumn(0), (QStringList{"7", "9", "12"}));
        model.setSearch(QStringLiteral("bo"));
        QTRY_COMPARE(drawnColumn(0), QStringList{"9"});
        model.selectTable(2);
        QTRY_COMPARE(drawnColumn(0), (QStringList{"4", "5"}));

        // "<b>Di</b>" takes the room of its nine characters, not of a bold "Di".
        QQuickItem* marked = nullptr;
        QQuickItem* plain = nullptr;
        // Walks the item tree and notes the two texts. It is a std::function because the lambda
        // has to call itself by name.
        std::function<void(QQuickItem*)> find = [&](QQuickItem* item) {
            if (item->inherits("QQuickText")) {
                if (item->property("text").toString() == QLatin1String("<b>Di</b>")) marked = item;
                if (item->property("text").toString() == QLatin1String("Di")) plain = item;
            }
            for (QQuickItem* child : item->childItems()) find(child);
        };
        // The comma runs the search on each attempt and then tests whether both texts turned up.
        QTRY_VERIFY((find(table), marked && plain));
        // Drawn as written, nine characters are clearly more than three times as wide as two.
        // Taken as markup, the text would be about as wide as the plain "Di" and fail here.
        QVERIFY2(marked->property("contentWidth").toReal() > 3 * plain->property("contentWidth").toReal(),
                 qPrintable(QStringLiteral("the marked-up cell is %1 wide, the plain one %2")
                                .arg(marked->property("contentWidth").toReal())
                                .arg(plain->property("contentWidth").toReal())));
    }

    void tableSwitchEmptiesTheSearch() {
        showOutcome(threeTables(250));
        ResultsModel model;
        // The number is the table's full row count, so the first segment says 250 although 200
        // rows are shown at most.
        QCOMPARE(field(model.segments(), "label"),
                 (QStringList{"Clean list (250)", "Removed (3)", "Typos corrected (1)"}));
        QCOMPARE(field(model.segments(), "selected"), (QStringList{"true", "false", "false"}));
        // With several tables the switch takes the place of the title. oneTableOrNone() checks the
        // reverse.
        QTRY_VERIFY(shown("tableSwitch"));
        QVERIFY(!shown("tableTitle"));

        // Typed into the field, then another segment chosen.
        QQuickItem* search = h->item("searchField");
        click(search);
        QTRY_VERIFY(search->hasActiveFocus());
        type("user7");
        QTRY_COMPARE(QString::fromStdString(h->controller->searchText()), QStringLiteral("user7"));
        QCOMPARE(model.matchCount(), 11);
        click(h->item("segment_1"));
        QTRY_COMPARE(model.shownTable(), 1);
        // The search has to be gone in both places: in the controller, or the new table would be
        // filtered by the old text, and in the field, or it would show a search that isn't
        // applied.
        QCOMPARE(QString::fromStdString(h->controller->searchText()), QString());
        QCOMPARE(search->property("text").toString(), QString());
        QCOMPARE(firstCells(model.rows()), (QStringList{"7", "9", "12"}));
        QCOMPARE(field(model.segments(), "selected"), (QStringList{"false", "true", "false"}));

        // The field still follows typing after the switch emptied it.
        click(search);
        type("bo");
        QTRY_COMPARE(firstCells(model.rows()), QStringList{"9"});

        // An index past the tables shows the last one.
        h->controller->selectTable(7);
        // Index 7 becomes 2, the last of three tables.
        QCOMPARE(model.shownTable(), 2);
        QCOMPARE(model.tableTitle(), QStringLiteral("Typos corrected"));
    }

    // A single table shows its title without a row count and gets no switch. With no table the
    // export button goes as well, while the report button stays, since a report doesn't need one.
    void oneTableOrNone() {
        RunOutcome o;
        o.tables.push_back(cleanList(2));
        showOutcome(o);
        QTRY_VERIFY(shown("tableTitle"));
        QCOMPARE(h->item("tableTitle")->property("text").toString(), QStringLiteral("Clean list"));
        QVERIFY(!shown("tableSwitch"));
        QVERIFY(shown("exportButton"));

        o.tables.clear();
        showOutcome(o);
        QTRY_VERIFY(!shown("tables"));
        QVERIFY(!shown("exportButton"));
        QVERIFY(shown("reportButton"));
        ResultsModel model;
        // -1 stands for no table at all. The row model is then fully empty, without even a header
        // row.
        QCOMPARE(model.shownTable(), -1);
        QCOMPARE(model.rows()->rowCount(), 0);
    }

    void tintOnlyOnRemovedRows() {
        showOutcome(threeTables(3));
        ResultsModel model;
        // Collects the tint of each row's first cell, header included, so data row i is found at i
        // + 1.
        const auto tints = [&] {
            QList<QColor> out;
            for (int r = 0; r < model.rows()->rowCount(); ++r)
                out << model.rows()->data(model.rows()->index(r, 0), ResultRowsModel::TintRole).value<QColor>();
            return out;
        };
        for (QColor c : tints()) QCOMPARE(c.alpha(), 0);  // the clean list
        model.selectTable(2);
        for (QColor c : tints()) QCOMPARE(c.alpha(), 0);  // the corrections
        model.selectTable(1);
        // Three data rows and the header make four entries.
        const QList<QColor> removed = tints();
        QCOMPARE(removed.size(), 4);
        QCOMPARE(removed[0].alpha(), 0);  // the header row
        const Severity severities[] = {Severity::high, Severity::medium, Severity::low};
        for (int i = 0; i < 3; ++i) {
            QColor expected = severityColor(severities[i]);
            // rgb() leaves the alpha out, so colour and strength are compared separately.
            QCOMPARE(removed[i + 1].rgb(), expected.rgb());
            // Alpha may be stored in coarse steps: 0.08 of 255 is 20.4, and 20 / 255 is 0.0784,
            // well within the tolerance.
            QVERIFY(qAbs(removed[i + 1].alphaF() - 0.08) < 0.005);
        }
        // A search keeps each row's own tint.
        model.setSearch(QStringLiteral("no email"));
        // The search leaves row 12, which moves from index 3 to 1. It must bring its low tint
        // along and not take the high one that belonged to that place.
        QCOMPARE(tints()[1].rgb(), severityColor(Severity::low).rgb());
    }

    void keyboardReachesEveryControlByName() {
        RunOutcome o = threeTables(5);
        o.findings = {finding(Severity::high, 1), finding(Severity::low, 2)};
        showOutcome(o);
        QTRY_VERIFY(shown("dataTableFrame"));
        // Every finding is a stop; the switch is one, on the table shown.
        const QStringList expected{"reportButton", "exportButton", "chip_high", "chip_low", "findingCard",
                                   "findingCard", "segment_0", "searchField", "dataTableFrame",
                                   "metricTiles", "summaryLabel"};
        QStringList order;
        QQuickItem* start = h->item("reportButton");
        QQuickItem* current = start;
        do {
            // Items without an object name are left out of the compared order, but they still need
            // an accessible name to pass the check below.
            if (!current->objectName().isEmpty()) order << current->objectName();
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(current);
            QVERIFY2(accessible && !accessible->text(QAccessible::Name).isEmpty(),
                     qPrintable(current->objectName() + " has no accessible name"));
            // The loop ends when the chain comes back to its start. The limit of 40 names stops it
            // if the chain runs into a circle that leaves the start out.
            current = current->nextItemInFocusChain(true);
        } while (current && current != start && order.size() < 40);
        // Joined into one string, so that a failure prints both orders in full.
        QCOMPARE(order.join(QLatin1Char(',')), expected.join(QLatin1Char(',')));
    }

    void shortcutFocusesTheSearch() {
        showOutcome(threeTables(5));
        QTRY_VERIFY(shown("searchField"));
        // Set through the controller and not typed, so the field has to take over the text before
        // the shortcut can select it.
        h->controller->setSearch("person");
        QTest::keySequence(h->window, QKeySequence(QStringLiteral("Ctrl+F")));
        QQuickItem* search = h->item("searchField");
        QTRY_VERIFY(search->hasActiveFocus());
        // All of it selected, so typing replaces the old search.
        QCOMPARE(search->property("selectedText").toString(), QStringLiteral("person"));
        // Typed over the selection this gives "user3". Without the selection the old "person"
        // would still be part of the text.
        type("user3");
        QTRY_COMPARE(QString::fromStdString(h->controller->searchText()), QStringLiteral("user3"));
        // ToolTip.text is an attached property, which property() can't read. QQmlProperty needs
        // the item's context to resolve the name ToolTip.
        QCOMPARE(QQmlProperty::read(search, "ToolTip.text", qmlContext(search)).toString(),
                 QStringLiteral("Search rows (Ctrl+F)"));
    }

    // The data table is a grid for the keyboard: the arrows, Home, End and
    // the page keys move a current cell, which screen readers find focused
    // (and are told of: the bridge is not active here), with its header.
    void tableIsAGridForTheKeyboard() {
        // Twelve rows, so that a page of 10 leads from row 2 exactly to the last one.
        showOutcome(threeTables(12));
        QTRY_VERIFY(shown("dataTableFrame"));
        QQuickItem* frame = h->item("dataTableFrame");
        QAccessibleTableInterface* cells = QAccessible::queryAccessibleInterface(frame)->tableInterface();
        // "header: cell" of the cell screen readers find focused, if exactly one.
        const auto focusedCell = [&]() -> QString {
            // Gathers each focused cell instead of stopping at the first, so two focused at once
            // show up as "a | b" and fail the comparison. None gives an empty string.
            QStringList found;
            for (int r = 0; r < cells->rowCount(); ++r)
                for (int c = 0; c < cells->columnCount(); ++c)
                    if (QAccessibleInterface* cell = cells->cellAt(r, c); cell->state().focused)
                        found << cell->tableCellInterface()->columnHeaderCells().value(0)->text(QAccessible::Name) +
                                     ": " + cell->text(QAccessible::Name);
            return found.size() == 1 ? found[0] : found.join(QLatin1String(" | "));
        };
        QCOMPARE(focusedCell(), QString());  // not before the table has the focus
        frame->forceActiveFocus(Qt::TabFocusReason);
        QCOMPARE(focusedCell(), QStringLiteral("Email: user1@example.com"));

        // Each step goes on from the cell where the one before stopped, so their order matters.
        // The row runs 2, then 12 by page down, 11 by up and 1 by page up.
        const struct {
            QKeySequence keys;
            const char* focused;
        } steps[] = {
            {QKeySequence(Qt::Key_Down), "Email: user2@example.com"},
            {QKeySequence(Qt::Key_Right), "Name: Person 2"},
            {QKeySequence(Qt::Key_End), "Note: "},
            {QKeySequence(Qt::Key_Home), "Email: user2@example.com"},
            {QKeySequence(Qt::Key_PageDown), "Email: user12@example.com"},  // 10 rows on, at most the last
            {QKeySequence(Qt::Key_Up), "Email: user11@example.com"},
            {QKeySequence(Qt::Key_PageUp), "Email: user1@example.com"},
            {QKeySequence(Qt::Key_Left), "Email: user1@example.com"},  // at the edge it stays
            {QKeySequence(Qt::CTRL | Qt::Key_End), "Note: "},
            {QKeySequence(Qt::CTRL | Qt::Key_Home), "Email: user1@example.com"},
            {QKeySequence(Qt::CTRL | Qt::Key_Down), "Email: user1@example.com"},  // left to the window
        };
        for (const auto& step : steps) {
            QTest::keySequence(h->window, step.keys);
            QCOMPARE(focusedCell(), QString::fromUtf8(step.focused));
            // The focus stays on the table as a whole while the current cell moves, also for the
            // key combination it doesn't use.
            QVERIFY(frame->hasActiveFocus());
        }
        // Drawn with a ring on the current cell only.
        int rings = 0;
        for (QQuickItem* ring : findItems(frame, QStringLiteral("currentCellRing"))) rings += ring->isVisible() ? 1 : 0;
        QCOMPARE(rings, 1);
    }

    // The data table as screen readers get it: the shown rows as a table
    // with named column headers, read from the first column also where the
    // columns are drawn right to left.
    void tableForScreenReaders() {
        showOutcome(threeTables(5));
        QTRY_VERIFY(shown("dataTableFrame"));
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(h->item("dataTableFrame"));
        QVERIFY(table && table->tableInterface());
        QCOMPARE(table->role(), QAccessible::Table);
        QCOMPARE(table->text(QAccessible::Name), QStringLiteral("Clean list"));
        QAccessibleTableInterface* cells = table->tableInterface();
        // The accessible row count leaves the header out, unlike that of the model, so cellAt(2,
        // 1) below is the third data row.
        QCOMPARE(cells->rowCount(), 5);
        QStringList headers;
        for (int c = 0; c < cells->columnCount(); ++c) headers << cells->columnDescription(c);
        QCOMPARE(headers, (QStringList{"Email", "Name", "Domain", "Note"}));
        QAccessibleInterface* cell = cells->cellAt(2, 1);
        QVERIFY(cell);
        QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("Person 3"));
        QCOMPARE(cell->role(), QAccessible::Cell);
        QCOMPARE(cell->parent(), table);
        // Child indexes and cells have to agree in both directions, as screen readers use either
        // way.
        QCOMPARE(table->child(table->indexOfChild(cell)), cell);
        QCOMPARE(cell->tableCellInterface()->columnHeaderCells().value(0)->text(QAccessible::Name),
                 QStringLiteral("Name"));
        QCOMPARE(table->child(0)->role(), QAccessible::ColumnHeader);
        // The children do include the header: 6 lines of 4 columns make 24, with the headers
        // first.
        QCOMPARE(table->childCount(), (5 + 1) * 4);

        // The switch is a tab list: page tabs named after what they show,
        // pressed through their accessible action; the chosen one stays
        // selected when chosen again, as nothing changes.
        QQuickItem* removed = h->item("segment_1");
        QAccessibleInterface* removedTab = QAccessible::queryAccessibleInterface(removed);
        QCOMPARE(removedTab->role(), QAccessible::PageTab);
        QCOMPARE(removedTab->text(QAccessible::Name), QStringLiteral("Show: Removed, 3 rows"));
        QCOMPARE(QAccessible::queryAccessibleInterface(h->item("tableSwitch"))->role(), QAccessible::PageTabList);
        // Takes the way a screen reader would, through the action and without a mouse or key
        // event.
        removedTab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(h->controller->selectedTable(), std::size_t(1));
        QVERIFY(removedTab->state().selected);
        QVERIFY(!QAccessible::queryAccessibleInterface(h->item("segment_0"))->state().selected);
        QCOMPARE(table->text(QAccessible::Name), QStringLiteral("Removed"));
        QCOMPARE(QAccessible::queryAccessibleInterface(h->item("tableSwitch"))->text(QAccessible::Name),
                 QStringLiteral("Removed"));
        removed->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(h->window, Qt::Key_Space);
        QCOMPARE(h->controller->selectedTable(), std::size_t(1));
        QVERIFY(removedTab->state().selected);
        // Back to the clean list, which the searches and row checks below expect.
        h->controller->selectTable(0);

        // The table follows the search.
        h->controller->setSearch("person 4");
        QTRY_COMPARE(cells->rowCount(), 1);
        QCOMPARE(cells->cellAt(0, 0)->text(QAccessible::Name), QStringLiteral("user4@example.com"));
        // A row past the end gives null, so the cells of the longer list are really gone.
        QVERIFY(!cells->cellAt(1, 0));
        h->controller->setSearch("");

        // The text has to be there before applyLanguage() looks for it. Only "Email" has a
        // translation, so the other headers stay English.
        services.assets[translationAssetPath("ar")] = R"({"Email": "\u0627\u0644\u0628\u0631\u064a\u062f"})";
        bool switched = false;
        // The switch reports back through the callback, so the test waits for the flag. The
        // callback holds a reference to `switched`, which therefore has to live until it is
        // called.
        translator().applyLanguage("ar", [&] { switched = true; });
        QTRY_VERIFY(switched);
        // Builds the view again in the new language. Items and accessible objects from before must
        // not be used after this, which is why `cells` is fetched anew below.
        QVERIFY(h->show(QStringLiteral("ResultsView"), 1000, 2400));
        QTRY_VERIFY(shown("dataTableFrame"));
        // The view's own model, whose columns are reversed for drawing: Email, Name, Domain, Note
        // becomes Note first. The accessible table undoes this, so its column 0 is still the email
        // address.
        auto* rows = h->item("dataTable")->property("model").value<ResultRowsModel*>();
        QVERIFY(rows && rows->rightToLeft());
        QCOMPARE(rows->data(rows->index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("Note"));
        cells = QAccessible::queryAccessibleInterface(h->item("dataTableFrame"))->tableInterface();
        QCOMPARE(cells->columnDescription(0), QStringLiteral("\u0627\u0644\u0628\u0631\u064a\u062f"));
        QCOMPARE(cells->columnDescription(3), QStringLiteral("Note"));
        QCOMPARE(cells->cellAt(0, 0)->text(QAccessible::Name), QStringLiteral("user1@example.com"));
        QCOMPARE(cells->cellAt(0, 1)->text(QAccessible::Name), QStringLiteral("Person 1"));

        // init() leaves the language alone, so the test goes back to English and builds the view
        // again for the tests that follow.
        switched = false;
        translator().applyLanguage("en", [&] { switched = true; });
        QTRY_VERIFY(switched);
        QVERIFY(h->show(QStringLiteral("ResultsView"), 1000, 2400));
    }

    // Last: it changes the language and builds the view again.
    void textsThatFollowTheLanguage() {
        // Also translates texts that are expected to stay English further down, such as "Export
        // CSV" and "High {n}". Those checks then show that the texts are not looked up, and not
        // just that a translation was absent. In the keys {n} stands for a number.
        services.assets[translationAssetPath("de")] = R"({
            "Rows": "Zeilen", "Findings": "Befunde", "Search rows": "Zeilen suchen", "Email": "E-Mail",
            "Clean list": "Saubere Liste", "Removed": "Entfernt", "High {n}": "Hoch {n}",
            "Printable report": "Druckbarer Bericht", "Export CSV": "CSV exportieren",
            "Invalid addresses": "Ung\u00fcltige Adressen",
            "{n} rows need a look.": "{n} Zeilen brauchen einen Blick.",
            "{n} of 250 rows are clean.": "{n} von 250 Zeilen sind sauber.",
            "Showing 200 of {n} rows. Export the CSV for all of them.": "200 von {n} Zeilen."
        })";
        RunOutcome o = threeTables(250);
        o.metrics = {{"Rows", "250", Tone::neutral}};
        // The first number becomes {n} and the second stays, so the key looked up is "{n} of 250
        // rows are clean." and 247 is put back into the translation.
        o.summary = "247 of 250 rows are clean.";
        o.findings = {{Severity::high, "Invalid addresses", "3 rows need a look."}};
        showOutcome(o);
        bool switched = false;
        translator().applyLanguage("de", [&] { switched = true; });
        QTRY_VERIFY(switched);
        // The outcome was set while the language was English. It is translated when the view is
        // built, so no new run is needed.
        QVERIFY(h->show(QStringLiteral("ResultsView"), 1000, 2400));
        QTRY_VERIFY(shown("dataTableFrame"));

        const auto name = [](QQuickItem* item) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item);
            return accessible ? accessible->text(QAccessible::Name) : QString();
        };
        QStringList texts;
        // Gathers the text of each visible item in the tree. A hidden item adds nothing itself,
        // but its children are still visited.
        std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
            const QVariant text = item->property("text");
            if (text.isValid() && item->isVisible()) texts << text.toString();
            for (QQuickItem* child : item->childItems()) collect(child);
        };
        collect(h->root);

        // Through the translation: summary (first number only), metric
        // labels, the heading, finding titles and details, column headers
        // and the search hint.
        QVERIFY(texts.contains(QStringLiteral("247 von 250 Zeilen sind sauber.")));
        QCOMPARE(name(findItems(h->root, QStringLiteral("metricTile")).first()), QStringLiteral("Zeilen: 250"));
        QVERIFY(texts.contains(QStringLiteral("Befunde")));
        // The name is put together from parts translated one by one. "High" has no entry of its
        // own and stays English, while title and detail are German.
        QCOMPARE(name(findItems(h->root, QStringLiteral("findingCard")).first()),
                 QStringLiteral("High: Ung\u00fcltige Adressen. 3 Zeilen brauchen einen Blick."));
        QVERIFY(texts.contains(QStringLiteral("E-Mail")));
        QVERIFY(!texts.contains(QStringLiteral("Email")));
        QCOMPARE(h->item("searchField")->property("placeholderText").toString(), QStringLiteral("Zeilen suchen"));
        // The table switch names each table as its title reads.
        QCOMPARE(h->item("segment_0")->property("label").toString(), QStringLiteral("Saubere Liste (250)"));
        // As they are: the export buttons, chips (no severity here has a
        // translation) and the note.
        QCOMPARE(h->item("reportButton")->property("text").toString(), QStringLiteral("Printable report"));
        QCOMPARE(h->item("exportButton")->property("text").toString(), QStringLiteral("Export CSV"));
        QCOMPARE(h->item("chip_high")->property("text").toString(), QStringLiteral("High 1"));
        QCOMPARE(h->item("rowNote")->property("text").toString(),
                 QStringLiteral("Showing 200 of 250 rows. Export the CSV for all of them."));

        // A lone table's title is translated.
        o.tables.resize(1);
        showOutcome(o);
        QTRY_VERIFY(shown("tableTitle"));
        QCOMPARE(h->item("tableTitle")->property("text").toString(), QStringLiteral("Saubere Liste"));

        switched = false;
        translator().applyLanguage("en", [&] { switched = true; });
        QTRY_VERIFY(switched);
    }
};

// The tests run in the order they are declared, which is what makes the language test the last
// one.
QTEST_MAIN(ResultsTest)
#include "results_qttest.moc"
