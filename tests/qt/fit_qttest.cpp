// The results as they fit the window, judged from where things are drawn:
// the table's sideways scroll bar never covers a row, a table opens at its
// first column in either direction, and the table switch never cuts a label.
#include <QRegularExpression>
#include <QTest>

#include "rendering.h"
#include "screen_fixture.h"

using namespace tarnwick;

namespace {

// Four columns whose cells reach the 280-pixel limit: wider than any pane.
ResultTable longCells(const std::string& title, const std::string& first, std::size_t count) {
    std::vector<std::vector<std::string>> rows;
    for (std::size_t i = 1; i <= count; ++i)
        rows.push_back({"someone.with.a.rather.long.name" + std::to_string(i) + "@department.example-company.com",
                        "Person with a long name " + std::to_string(i), "department.example-company.com",
                        "Kept, but this address looks like a shared inbox of a team"});
    return makeTable(title, {first, "Name", "Domain", "Note"}, rows);
}

RunOutcome wideTables() {
    RunOutcome o;
    o.metrics = {{"Rows", "12", Tone::neutral}};
    o.summary = "A summary.";
    o.tables.push_back(longCells("Clean list", "Email", 6));
    o.tables.push_back(longCells("Removed", "Row", 3));
    o.tables.push_back(longCells("Typos corrected", "Original", 1));
    return o;
}

// The delegates of a table view: the items of its content with a cell text.
QList<QQuickItem*> cells(QQuickItem* table) {
    QList<QQuickItem*> out;
    auto* content = table->property("contentItem").value<QQuickItem*>();
    for (QQuickItem* cell : content->childItems())
        if (cell->isVisible() && cell->property("display").isValid()) out << cell;
    return out;
}

QQuickItem* findScrollBar(QQuickItem* root) {
    if (root->inherits("QQuickScrollBar")) return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = findScrollBar(child)) return found;
    return nullptr;
}

}  // namespace

class FitTest : public QObject {
    Q_OBJECT

    ScriptedServices services;
    FixedTool tool;
    std::unique_ptr<ScreenHarness> h;

    void setLanguage(const std::string& code) {
        bool done = false;
        translator().applyLanguage(code, [&] { done = true; });
        QTRY_VERIFY(done);
    }
    // Runs as the page's run button does: a narrow window opens the results page.
    void runAt(int width, int height) {
        h->controller->startOver();
        h->resize(width, height);
        QTRY_VERIFY(h->item("toolPage"));
        QTRY_VERIFY(!h->item("stack")->property("busy").toBool());
        if (h->item("stack")->property("depth").toInt() > 1) {
            QQuickItem* back = shownNamed(QStringLiteral("backButton"));
            QVERIFY(back);
            QTest::mouseClick(h->window, Qt::LeftButton, {},
                              back->mapToScene(QPointF(back->width() / 2, back->height() / 2)).toPoint());
        }
        QTRY_COMPARE(h->item("stack")->property("depth").toInt(), 1);
        QTRY_VERIFY(!h->item("stack")->property("busy").toBool());
        h->controller->loadSample();
        QMetaObject::invokeMethod(h->item("toolPage"), "runTool");
        QTRY_VERIFY(h->controller->outcome());
        QTRY_VERIFY(!h->item("stack")->property("busy").toBool());
        QTRY_VERIFY(shownTable());
        // Rows and column widths settle over a few frames.
        QTest::qWait(200);
    }
    // The data table on show (in the pane or on the results page).
    QQuickItem* shownTable() {
        for (QQuickItem* table : findItems(h->window->contentItem(), QStringLiteral("dataTable")))
            if (table->isVisible() && table->width() > 0) return table;
        return nullptr;
    }
    QQuickItem* shownNamed(const QString& name) {
        for (QQuickItem* item : findItems(h->window->contentItem(), name))
            if (item->isVisible()) return item;
        return nullptr;
    }
    // Scrolls the results column so that `item` is in the window.
    void reveal(QQuickItem* item) {
        for (QQuickItem* pane = item->parentItem(); pane; pane = pane->parentItem()) {
            if (pane->metaObject()->indexOfMethod("reveal(QVariant)") < 0) continue;
            QMetaObject::invokeMethod(pane, "reveal", Q_ARG(QVariant, QVariant::fromValue<QObject*>(item)));
            break;
        }
        QTest::qWait(50);
    }
    // The header cell of the outcome's first column is inside the table's
    // viewport, once the table has settled.
    void firstColumnInView(const QString& header) {
        QString where = QStringLiteral("no column %1 loaded").arg(header);
        const auto inView = [&] {
            QQuickItem* table = shownTable();
            if (!table) return false;
            const QRectF viewport = table->mapRectToScene(QRectF(0, 0, table->width(), table->height()));
            for (QQuickItem* cell : cells(table)) {
                if (cell->property("display").toString() != header) continue;
                const QRectF rect = cell->mapRectToScene(QRectF(0, 0, cell->width(), cell->height()));
                where = QStringLiteral("column %1 at %2..%3, the table shows %4..%5")
                            .arg(header).arg(rect.left()).arg(rect.right()).arg(viewport.left()).arg(viewport.right());
                return viewport.adjusted(-0.5, -0.5, 0.5, 0.5).contains(rect);
            }
            return false;
        };
        QVERIFY2(QTest::qWaitFor(inView), qPrintable(where));
    }

private slots:
    void initTestCase() {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/|ReferenceError|TypeError")));
        *tool.next = wideTables();
        h = std::make_unique<ScreenHarness>(tool.spec(), services);
        QVERIFY(h->show(QStringLiteral("Main"), 1280, 720));
    }
    void cleanupTestCase() { h.reset(); }
    void init() { *tool.next = wideTables(); }
    void cleanup() { setLanguage("en"); }

    // The sideways scroll bar sits below the last row, never over it.
    void scrollBarLeavesTheLastRowReadable_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("rows");
        QTest::newRow("default window") << 1280 << 6;
        QTest::newRow("narrow window") << 360 << 6;
        QTest::newRow("one row, narrow") << 360 << 1;
    }
    void scrollBarLeavesTheLastRowReadable() {
        QFETCH(int, width);
        QFETCH(int, rows);
        tool.next->tables[0] = longCells("Clean list", "Email", rows);
        runAt(width, 720);
        QQuickItem* table = shownTable();
        QQuickItem* frame = shownNamed(QStringLiteral("dataTableFrame"));
        QVERIFY(frame);
        reveal(frame);
        QVERIFY2(table->property("contentWidth").toReal() > table->width(), "the table should overflow");
        QQuickItem* bar = findScrollBar(frame);
        QVERIFY(bar && bar->isVisible());
        const QRectF barRect = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()));
        const QRectF viewport = table->mapRectToScene(QRectF(0, 0, table->width(), table->height()));
        qreal lastBottom = 0;
        for (QQuickItem* cell : cells(table)) {
            const QRectF rect = cell->mapRectToScene(QRectF(0, 0, cell->width(), cell->height()));
            lastBottom = std::max(lastBottom, rect.bottom());
            // Each row is inside the table's view and clear of the bar.
            QVERIFY2(rect.bottom() <= viewport.bottom() + 0.5,
                     qPrintable(QStringLiteral("row ends at %1, the view at %2").arg(rect.bottom()).arg(viewport.bottom())));
            QVERIFY2(!rect.intersected(viewport).intersects(barRect),
                     qPrintable(QStringLiteral("the bar at %1..%2 covers a row at %3..%4")
                                    .arg(barRect.top()).arg(barRect.bottom()).arg(rect.top()).arg(rect.bottom())));
        }
        QCOMPARE(qRound(lastBottom), qRound(viewport.bottom()));
        // The bar is inside the table's frame.
        QVERIFY(frame->mapRectToScene(QRectF(0, 0, frame->width(), frame->height())).contains(barRect));
    }

    // A table wider than its pane opens at its first column: the left edge
    // in English, the right edge in Arabic; also after a switch of table
    // and after a change of language.
    void tableOpensAtItsFirstColumn_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        QTest::newRow("en narrow") << "en" << 360;
        QTest::newRow("ar narrow") << "ar" << 360;
        QTest::newRow("ar wide") << "ar" << 1280;
    }
    void tableOpensAtItsFirstColumn() {
        QFETCH(QString, language);
        QFETCH(int, width);
        setLanguage(language.toStdString());
        runAt(width, 720);
        firstColumnInView(QStringLiteral("Email"));
        if (QTest::currentTestFailed()) return;
        h->controller->selectTable(1);
        firstColumnInView(QStringLiteral("Row"));
        if (QTest::currentTestFailed()) return;
        h->controller->selectTable(2);
        firstColumnInView(QStringLiteral("Original"));
        if (QTest::currentTestFailed()) return;
        // The language rebuilds the page; the table comes back at its start.
        setLanguage(language == QLatin1String("ar") ? "ur" : "de");
        if (width < 980) {
            // The rebuilt narrow page shows the form; the results page opens again.
            QTRY_VERIFY(h->item("toolPage"));
            QMetaObject::invokeMethod(h->item("toolPage"), "openResults");
            QTRY_VERIFY(!h->item("stack")->property("busy").toBool());
        }
        firstColumnInView(QStringLiteral("Original"));
    }

    // At any width from 360 up, every segment of the table switch shows its
    // whole label with its count, inside the switch and the pane.
    void tableSwitchShowsWholeLabels_data() {
        QTest::addColumn<int>("width");
        for (int width : {360, 400, 440, 464, 520, 640, 979, 1280}) QTest::addRow("%d", width) << width;
    }
    void tableSwitchShowsWholeLabels() {
        QFETCH(int, width);
        runAt(width, 720);
        QQuickItem* control = shownNamed(QStringLiteral("tableSwitch"));
        QVERIFY(control);
        reveal(control);
        QTRY_VERIFY(control->width() > 0);  // laid out
        const QRectF bounds = control->mapRectToScene(QRectF(0, 0, control->width(), control->height()));
        QVERIFY2(bounds.left() >= 0 && bounds.right() <= width,
                 qPrintable(QStringLiteral("switch spans %1..%2").arg(bounds.left()).arg(bounds.right())));
        const QStringList expected{"Clean list (6)", "Removed (3)", "Typos corrected (1)"};
        // Where the pane has room for every label on one line, none wraps.
        qreal oneLine = 0;
        for (int i = 0; i < 3; ++i)
            oneLine += shownNamed(QStringLiteral("segment_%1").arg(i))->property("oneLineWidth").toReal();
        QQuickItem* pane = control->parentItem();
        const bool roomForOneLine = pane && pane->width() >= oneLine;
        if (width >= 1280) QVERIFY2(roomForOneLine, "this test expects the wide pane to hold the labels on one line");
        for (int i = 0; i < 3; ++i) {
            QQuickItem* segment = shownNamed(QStringLiteral("segment_%1").arg(i));
            QVERIFY(segment);
            const QRectF segmentRect = segment->mapRectToScene(QRectF(0, 0, segment->width(), segment->height()));
            QVERIFY2(bounds.adjusted(-0.5, -0.5, 0.5, 0.5).contains(segmentRect),
                     qPrintable(QStringLiteral("segment %1 spans %2..%3, the switch %4..%5")
                                    .arg(i).arg(segmentRect.left()).arg(segmentRect.right())
                                    .arg(bounds.left()).arg(bounds.right())));
            QList<QQuickItem*> labels;
            std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
                if (item->isVisible() && item->property("text").toString() == expected[i]) labels << item;
                for (QQuickItem* child : item->childItems()) collect(child);
            };
            collect(segment->property("contentItem").value<QQuickItem*>());
            QCOMPARE(labels.size(), 1);
            QQuickItem* label = labels.first();
            // All of the text drawn, uncut, inside the segment.
            QVERIFY2(!label->property("truncated").toBool(), qPrintable(expected[i] + " is elided"));
            if (roomForOneLine)
                QVERIFY2(label->property("lineCount").toInt() == 1,
                         qPrintable(QStringLiteral("%1 takes %2 lines in a pane of %3 (one line needs %4)")
                                        .arg(expected[i]).arg(label->property("lineCount").toInt())
                                        .arg(pane->width()).arg(oneLine)));
            const qreal drawnWidth = label->property("contentWidth").toReal();
            const qreal drawnHeight = label->property("contentHeight").toReal();
            QVERIFY2(drawnWidth <= label->width() + 0.5 && drawnHeight <= label->height() + 0.5,
                     qPrintable(QStringLiteral("%1 needs %2x%3, has %4x%5")
                                    .arg(expected[i]).arg(drawnWidth).arg(drawnHeight)
                                    .arg(label->width()).arg(label->height())));
            const QRectF labelRect = label->mapRectToScene(QRectF(0, 0, label->width(), label->height()));
            QVERIFY2(segmentRect.adjusted(-0.5, -0.5, 0.5, 0.5).contains(labelRect),
                     qPrintable(QStringLiteral("%1 spills out of its segment").arg(expected[i])));
        }
    }
};

QTEST_MAIN(FitTest)
#include "fit_qttest.moc"
