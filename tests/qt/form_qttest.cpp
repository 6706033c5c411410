// The input form with the cleaning tool: its states (nothing loaded, loaded,
// busy, error), which options show, the column lists, the size check of a
// chosen or dropped file, the shortcuts and the keyboard path.
#include <QAccessible>
#include <QFile>
#include <QQmlContext>
#include <QQmlProperty>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include "cleaning/cleaning_tool.h"
#include "scratch_file.h"
#include "screen_fixture.h"

using namespace tarnwick;

namespace {

// 20 × 1024 × 1024 bytes. This length itself is still accepted; one byte more is refused.
constexpr std::uint64_t kLimit = 20'971'520;

// Asks the box through the meta-object system, as the tests have no C++ type for it. If the call
// fails, the result is an empty string.
QString textAt(QQuickItem* box, int index) {
    QString text;
    QMetaObject::invokeMethod(box, "textAt", Q_RETURN_ARG(QString, text), Q_ARG(int, index));
    return text;
}

// Reads the entries by index from the box itself, so the list does not have to be open. A box
// without a `count` gives an empty list.
QStringList entries(QQuickItem* box) {
    QStringList out;
    for (int i = 0; i < box->property("count").toInt(); ++i) out << textAt(box, i);
    return out;
}

}  // namespace

// All tests share one form and one controller. `init` puts them back to the empty state before
// each test, so a test may leave files loaded or work held.
class FormTest : public QObject {
    Q_OBJECT

    ScriptedServices services;
    // Declared after `services`, which it uses, so that it is destroyed first even if
    // `cleanupTestCase` did not reset it.
    std::unique_ptr<ScreenHarness> h;

    ToolController& controller() { return *h->controller; }
    // A missing item counts as not shown. A check with `!shown` therefore also passes for an item
    // that does not exist.
    bool shown(const QString& name) {
        QQuickItem* found = h->item(name);
        return found && found->isVisible();
    }
    // The placeholder makes a failed comparison name the missing item instead of crashing on a
    // null pointer.
    QString text(const QString& name) {
        QQuickItem* found = h->item(name);
        return found ? found->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
    }
    bool enabled(const QString& name) { return h->item(name) && h->item(name)->isEnabled(); }
    QObject* snackbar() { return h->root->findChild<QObject*>(QStringLiteral("formSnackbar")); }
    // Clicks the middle of the item in scene coordinates: an item at (20, 100) of 200 × 40 is
    // clicked at (120, 120). A failed check leaves only this helper; the calling test goes on.
    void click(const QString& name) {
        QQuickItem* target = h->item(name);
        QVERIFY2(target && target->isVisible() && target->isEnabled(), qPrintable(name));
        QTest::mouseClick(h->window, Qt::LeftButton, {},
                          target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    }
    // A file the open dialog will hand over next.
    std::shared_ptr<int> offer(const std::string& name, std::optional<std::uint64_t> length, std::string bytes) {
        // The reported length is separate from the bytes, so a file can claim more than 20 MB
        // while holding 22 bytes.
        auto file = std::make_unique<ScriptedFile>(name, length, std::move(bytes));
        // Take the counter before the file is moved into the queue. Being shared, it can still be
        // read after the form has dropped the file.
        auto reads = file->reads;
        services.picks.push_back(std::move(file));
        return reads;
    }

private slots:
    void initTestCase() {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/|ReferenceError|TypeError")));
        h = std::make_unique<ScreenHarness>(cleaningTool(), services);
        QVERIFY(h->show(QStringLiteral("InputForm"), 440, 1600));
    }
    void cleanupTestCase() { h.reset(); }

    void init() {
        // Work still held by a failed test is finished before the controller starts over, so that
        // its result does not arrive in the middle of the next test.
        h->runner.finishAll();
        h->runner.hold = false;
        controller().startOver();
        services.picks.clear();
        services.pickCalls.clear();
        QMetaObject::invokeMethod(snackbar(), "close");
        // The bar may stay visible for a while after `close`. Without the wait, a message from the
        // last test could fail a check that none is showing.
        QTRY_VERIFY(!snackbar()->property("visible").toBool());
    }

    void nothingLoaded() {
        QVERIFY(shown("badgeNumber"));
        QCOMPARE(text("badgeNumber"), QStringLiteral("1"));
        QVERIFY(!shown("badgeCheck"));
        // Compared with the theme's own colour, so a change of palette does not break the test;
        // `loadedSample` checks the other state in the same way.
        QCOMPARE(h->item("badge")->property("color").value<QColor>(), h->theme->primaryContainer());
        QCOMPARE(text("hintLine"), QStringLiteral("CSV or XLSX with an email column"));
        QCOMPARE(text("chooseButton"), QStringLiteral("Choose CSV or XLSX"));
        QVERIFY(enabled("chooseButton"));
        // Only the options that do not need a table.
        QVERIFY(shown("optionsCard"));
        QVERIFY(!shown("option_email"));
        QVERIFY(!shown("option_name"));
        QVERIFY(shown("option_typos"));
        QVERIFY(shown("option_roles"));
        QVERIFY(!shown("errorBox"));
        QVERIFY(!shown("busyIndicator"));
        QVERIFY(shown("runButton"));
        QVERIFY(!enabled("runButton"));
        QCOMPARE(text("heading"), QStringLiteral("Clean an email list before you send"));
        QCOMPARE(text("privacyNote"), QStringLiteral("Your files are read on this device and never uploaded."));
    }

    void loadedSample() {
        controller().loadSample();
        // Loading may finish later than the call, so this line waits for it; the plain comparisons
        // below rely on that.
        QTRY_VERIFY(shown("badgeCheck"));
        QVERIFY(!shown("badgeNumber"));
        QCOMPARE(h->item("badge")->property("color").value<QColor>(), h->theme->status()->success());
        QCOMPARE(text("loadedLine"), QStringLiteral("sample-list.csv \u00b7 14 rows"));
        QCOMPARE(text("chooseButton"), QStringLiteral("Replace file"));
        QVERIFY(enabled("runButton"));
        QCOMPARE(text("runButton"), QStringLiteral("Clean list"));
        // The column options now show, before the others.
        QVERIFY(shown("option_email") && shown("option_name"));
        // Positions are set when the layout runs, which can be after the items become visible,
        // hence the retry.
        QTRY_VERIFY(h->item("option_email")->y() < h->item("option_name")->y());
        QTRY_VERIFY(h->item("option_name")->y() < h->item("option_typos")->y());
    }

    // A name too long for the card gives way in its middle; the row count
    // stays whole and the full line is in the tooltip.
    void longFileNameKeepsTheCount() {
        const std::string name = "Kontakte Newsletter Fruehjahr 2026 alle Regionen final final v7 (Kopie).csv";
        offer(name, 40, "email\na@b.io\nc@d.io\n");
        click("chooseButton");
        QTRY_VERIFY(shown("loadedLine"));
        QQuickItem* line = h->item("loadedLine");
        // Whether the name fits is known only after layout. The text must be read after this wait,
        // or it could still be the full line.
        QTRY_VERIFY(line->property("shortened").toBool());
        // This local hides the `shown` helper for the rest of the test.
        const QString shown = text("loadedLine");
        QVERIFY2(shown.endsWith(QStringLiteral(" \u00b7 2 rows")), qPrintable(shown));
        // Qt writes three dots where the font has no ellipsis.
        QVERIFY2(shown.startsWith(QStringLiteral("Kontakte")) &&
                     (shown.contains(QChar(0x2026)) || shown.contains(QStringLiteral("..."))),
                 qPrintable(shown));
        // Together with the check of the start, this proves the cut is in the middle: the file's
        // ending stays readable.
        QVERIFY2(shown.contains(QStringLiteral("(Kopie).csv")), qPrintable(shown));
        // Drawn whole: nothing more is cut at the end.
        QVERIFY(line->property("contentWidth").toReal() <= line->width() + 0.5);
        // `ToolTip.text` is an attached property, so the lookup needs the item's QML context to
        // resolve the name `ToolTip`.
        QCOMPARE(QQmlProperty::read(line, QStringLiteral("ToolTip.text"), qmlContext(line)).toString(),
                 QString::fromStdString(name) + QStringLiteral(" \u00b7 2 rows"));

        // A short name is shown as it is, with no tooltip.
        controller().loadSample();
        // The line is already visible with the old name, so the wait has to be on its text.
        QTRY_COMPARE(text("loadedLine"), QStringLiteral("sample-list.csv \u00b7 14 rows"));
        QVERIFY(!h->item("loadedLine")->property("shortened").toBool());
    }

    void busyWhileReadingAndRunning() {
        controller().loadSample();
        // Set after the sample was requested, so only the file chosen next is held. It stays set
        // for the run further down as well.
        h->runner.hold = true;
        offer("list.csv", 30, "email\nzoe@example.com\n");
        click("chooseButton");
        QTRY_VERIFY(shown("busyIndicator"));
        QVERIFY(controller().busy());
        // The sample was loaded before, so it is the busy state that disables the button here, not
        // a lack of input.
        QVERIFY(!enabled("runButton"));
        QVERIFY(enabled("chooseButton"));  // stays usable while busy
        h->runner.finishAll();
        QTRY_VERIFY(!shown("busyIndicator"));
        QCOMPARE(text("loadedLine"), QStringLiteral("list.csv \u00b7 1 rows"));
        QVERIFY(enabled("runButton"));

        // The runner still holds its work, so the busy state of the run lasts until `finishAll`.
        controller().run();
        QTRY_VERIFY(shown("busyIndicator"));
        QVERIFY(!enabled("runButton"));
        h->runner.finishAll();
        QTRY_VERIFY(!shown("busyIndicator"));
        QVERIFY(enabled("runButton"));
        QVERIFY(controller().outcome());
    }

    void errorBoxShowsTheSentence() {
        controller().loadSample();
        offer("old.xls", 10, "\xd0\xcf\x11\xe0 not really");
        click("chooseButton");
        QTRY_VERIFY(shown("errorBox"));
        // The form must show the controller's sentence unchanged, whatever its wording; the next
        // check only asks that it names the file type.
        QCOMPARE(text("errorLine"), QString::fromStdString(*controller().error()));
        QVERIFY(text("errorLine").contains(QLatin1String(".xls")));
        // Tinted with the danger colour: the fill at 8 %, the edge at 40 %.
        const QColor danger = h->theme->status()->danger();
        const QColor fill = h->item("errorBox")->property("color").value<QColor>();
        const QColor edge = QQmlProperty::read(h->item("errorBox"), QStringLiteral("border.color")).value<QColor>();
        // `rgb()` leaves out the alpha, so the hue is compared here and the opacity on its own.
        QCOMPARE(fill.rgb(), danger.rgb());
        // Alpha may be stored in steps of 1/255: 0.08 becomes 20/255, about 0.0784, which the
        // tolerance of 0.005 lets through.
        QVERIFY(qAbs(fill.alphaF() - 0.08) < 0.005);
        QCOMPARE(edge.rgb(), danger.rgb());
        QVERIFY(qAbs(edge.alphaF() - 0.4) < 0.005);
        // The earlier file stays loaded.
        QCOMPARE(text("loadedLine"), QStringLiteral("sample-list.csv \u00b7 14 rows"));
        controller().loadSample();
        QTRY_VERIFY(!shown("errorBox"));

        // The email column is required, so a run with an empty value ends in an error instead of a
        // result.
        controller().setOption("email", "");
        controller().run();
        QTRY_VERIFY(shown("errorBox"));
        QCOMPARE(text("errorLine"), QStringLiteral("Choose the email column."));
    }

    void columnLists() {
        // The second header cell is empty, which gives that column the key "column2", counted from
        // one. The length is left unknown, which must not stop the file from loading.
        offer("crm.csv", std::nullopt, "E-mail,,Full name\nann@example.com,x,Ann\n");
        click("chooseButton");
        QTRY_VERIFY(shown("option_email"));
        QQuickItem* email = h->item("select_email");
        QQuickItem* name = h->item("select_name");
        // The header as written, the key where the header is empty; "(none)"
        // only where leaving the column unset is allowed.
        QCOMPARE(entries(email), (QStringList{"E-mail", "column2", "Full name"}));
        QCOMPARE(entries(name), (QStringList{"(none)", "E-mail", "column2", "Full name"}));
        QCOMPARE(email->property("displayText").toString(), QStringLiteral("E-mail"));
        QCOMPARE(name->property("displayText").toString(), QStringLiteral("Full name"));

        // An empty value shows "(none)" on the optional list and the first
        // column on the required one; the value itself stays empty.
        controller().setOption("name", "");
        controller().setOption("email", "");
        QTRY_COMPARE(name->property("displayText").toString(), QStringLiteral("(none)"));
        // The list shows its first entry although nothing is stored. A run in this state asks for
        // the email column, as `errorBoxShowsTheSentence` checks.
        QCOMPARE(h->item("select_email")->property("currentIndex").toInt(), 0);
        QCOMPARE(h->item("select_email")->property("displayText").toString(), QStringLiteral("E-mail"));
        QCOMPARE(controller().value("email"), std::string());

        // Choosing stores the column key, not the shown text.
        QMetaObject::invokeMethod(h->item("select_email"), "activated", Q_ARG(int, 2));
        // Index 2 of the required list is "Full name", whose key is "fullname".
        QCOMPARE(controller().value("email"), std::string("fullname"));
        // The optional list starts with "(none)", so the same index 2 means one column earlier
        // here: "column2".
        QMetaObject::invokeMethod(h->item("select_name"), "activated", Q_ARG(int, 2));
        QCOMPARE(controller().value("name"), std::string("column2"));
        QTRY_COMPARE(h->item("select_email")->property("displayText").toString(), QStringLiteral("Full name"));
        // Choices are stored untranslated.
        QMetaObject::invokeMethod(h->item("select_typos"), "activated", Q_ARG(int, 1));
        QCOMPARE(controller().value("typos"), std::string("Remove them"));

        // Another file gets fresh lists.
        offer("other.csv", 40, "mail,name\nbo@example.com,Bo\n");
        click("chooseButton");
        // The lists are looked up again because a new file may rebuild them, which would leave
        // `email` and `name` pointing at deleted items.
        QTRY_COMPARE(entries(h->item("select_email")), (QStringList{"mail", "name"}));
        QCOMPARE(entries(h->item("select_name")), (QStringList{"(none)", "mail", "name"}));
        QCOMPARE(h->item("select_email")->property("displayText").toString(), QStringLiteral("mail"));
        QCOMPARE(h->item("select_name")->property("displayText").toString(), QStringLiteral("name"));
    }

    void sizeCheckOfAChosenFile_data() {
        QTest::addColumn<qint64>("length");  // -1: the size cannot be read
        QTest::addColumn<bool>("accepted");
        QTest::newRow("exactly 20 MB") << qint64(kLimit) << true;
        // 20,971,521 bytes, the smallest length that is refused.
        QTest::newRow("one byte more") << qint64(kLimit + 1) << false;
        QTest::newRow("far more") << qint64(kLimit * 50) << false;
        QTest::newRow("size unknown") << qint64(-1) << true;
    }
    void sizeCheckOfAChosenFile() {
        QFETCH(qint64, length);
        QFETCH(bool, accepted);
        // Turns the -1 of the data row into an absent length; any other value is passed on as the
        // reported size.
        auto reads = offer("big.csv", length < 0 ? std::nullopt : std::optional<std::uint64_t>(length),
                           "email\nann@example.com\n");
        click("chooseButton");
        QCOMPARE(services.pickCalls.size(), std::size_t(1));
        QCOMPARE(services.pickCalls[0], (std::vector<std::string>{"csv", "tsv", "txt", "xlsx"}));
        if (accepted) {
            QTRY_VERIFY(shown("loadedLine"));
            // Exactly one read: the size check must not open the file a first time.
            QCOMPARE(*reads, 1);
            QCOMPARE(text("loadedLine"), QStringLiteral("big.csv \u00b7 1 rows"));
            QVERIFY(!snackbar()->property("visible").toBool());
        } else {
            QTRY_VERIFY(snackbar()->property("visible").toBool());
            QCOMPARE(snackbar()->property("text").toString(), QStringLiteral("The file is larger than 20 MB."));
            // Refused unread, and the controller never heard of it.
            QCOMPARE(*reads, 0);
            QVERIFY(controller().inputs().empty());
            QVERIFY(!controller().error());
            QVERIFY(!shown("errorBox"));
            QVERIFY(shown("hintLine"));
        }
    }

    void cancelledDialogChangesNothing() {
        controller().loadSample();
        click("chooseButton");  // nothing offered: the user cancels
        QCOMPARE(services.pickCalls.size(), std::size_t(1));
        // There is no change to wait for, so the test gives late events a moment to show
        // themselves before it checks that all is as before.
        QTest::qWait(50);
        QCOMPARE(text("loadedLine"), QStringLiteral("sample-list.csv \u00b7 14 rows"));
        QVERIFY(!snackbar()->property("visible").toBool());
        QVERIFY(!controller().busy());
    }

    void droppedFileLoadsLikeAChosenOne() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString small = dir.filePath(QStringLiteral("dropped.csv"));
        QVERIFY(writeScratchFile(small, "email,name\nann@example.com,Ann\nbo@example.com,Bo\n"));
        QFile big(dir.filePath(QStringLiteral("huge.csv")));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // One byte over the limit, the same boundary as for a chosen file, but here the size comes
        // from a real file on disk.
        QVERIFY(big.resize(qint64(kLimit) + 1));  // sparse: costs no disk
        big.close();

        // The form's function takes and returns QML values, hence QVariant on both sides. True
        // means the drop was taken up, not that the file loaded: the oversized file and the pipe
        // below also return true.
        const auto drop = [&](const QUrl& url) {
            QVariant handled;
            QMetaObject::invokeMethod(h->root, "loadDropped", Q_RETURN_ARG(QVariant, handled), Q_ARG(QVariant, url));
            return handled.toBool();
        };
        QVERIFY(drop(QUrl::fromLocalFile(small)));
        QTRY_COMPARE(text("loadedLine"), QStringLiteral("dropped.csv \u00b7 2 rows"));

        QVERIFY(drop(QUrl::fromLocalFile(big.fileName())));
        QTRY_VERIFY(snackbar()->property("visible").toBool());
        QCOMPARE(snackbar()->property("text").toString(), QStringLiteral("The file is larger than 20 MB."));
        QCOMPARE(text("loadedLine"), QStringLiteral("dropped.csv \u00b7 2 rows"));

        // A pipe has no size to check and would never end: refused unread.
        const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("pipe.csv")));
        // Opening a pipe for reading normally blocks until something writes to it, so a form that
        // tried to read this one would hang the test.
        QCOMPARE(mkfifo(fifo.constData(), 0600), 0);
        QVERIFY(drop(QUrl::fromLocalFile(QString::fromLocal8Bit(fifo))));
        // The snackbar may still be visible from the oversized file, so only the new text shows
        // that the pipe was refused.
        QTRY_COMPARE(snackbar()->property("text").toString(), QStringLiteral("Only files can be opened."));
        QCOMPARE(text("loadedLine"), QStringLiteral("dropped.csv \u00b7 2 rows"));

        // Only local files.
        QVERIFY(!drop(QUrl(QStringLiteral("https://example.com/list.csv"))));
        // Drops go to the form directly and never open the file dialog.
        QVERIFY(services.pickCalls.empty());
    }

    void shortcuts() {
        // `runRequested` is declared in QML and has no C++ member to point to, so the spy needs
        // the string form of the signal.
        QSignalSpy runs(h->root, SIGNAL(runRequested()));
        const auto press = [&](const char* keys) { QTest::keySequence(h->window, QKeySequence(QString::fromLatin1(keys))); };

        // Nothing loaded: the run cannot start, and the focused file button
        // must not take Ctrl+Return as its own Return.
        h->item("chooseButton")->forceActiveFocus(Qt::TabFocusReason);
        press("Ctrl+Return");
        // The Enter key of the number pad has its own key code and modifier, so it needs a
        // separate check from Return.
        QTest::keyClick(h->window, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
        QCOMPARE(runs.size(), 0);
        QVERIFY(services.pickCalls.empty());
        controller().loadSample();
        QTRY_VERIFY(enabled("runButton"));
        press("Ctrl+Return");
        QCOMPARE(runs.size(), 1);
        QTest::keyClick(h->window, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
        QCOMPARE(runs.size(), 2);
        // Must be set before the run starts; otherwise the run could finish before the shortcut is
        // pressed, and the busy case would go untested.
        h->runner.hold = true;
        controller().run();
        press("Ctrl+Return");  // busy
        QCOMPARE(runs.size(), 2);
        h->runner.finishAll();
        QVERIFY(services.pickCalls.empty());
        // Plain Return still presses the focused button.
        h->item("chooseButton")->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(h->window, Qt::Key_Return);
        QCOMPARE(services.pickCalls.size(), std::size_t(1));
        // Emptied so that the count after Ctrl+O belongs to that shortcut alone.
        services.pickCalls.clear();

        press("Ctrl+O");
        QCOMPARE(services.pickCalls.size(), std::size_t(1));

        QCOMPARE(h->item("runButton")->property("toolTip").toString(), QStringLiteral("Clean list (Ctrl+Enter)"));
        QCOMPARE(h->item("chooseButton")->property("toolTip").toString(), QStringLiteral("Replace file (Ctrl+O)"));
    }

    void keyboardPathWithNames() {
        controller().loadSample();
        QTRY_VERIFY(shown("select_email"));
        const QStringList expected{"chooseButton", "select_email", "select_name", "select_typos", "select_roles",
                                   "runButton"};
        QStringList order;
        QQuickItem* start = h->item("chooseButton");
        QQuickItem* current = start;
        // Follows the Tab order from the file button until it comes round again. The limit of 20
        // ends the walk if the chain never returns to the start, and the comparison below then
        // fails.
        do {
            order << current->objectName();
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(current);
            QVERIFY2(accessible && !accessible->text(QAccessible::Name).isEmpty(),
                     qPrintable(current->objectName() + " has no accessible name"));
            current = current->nextItemInFocusChain(true);
        } while (current && current != start && order.size() < 20);
        // The order must match exactly, so an extra focusable item fails the test just as a
        // missing one does.
        QCOMPARE(order, expected);
        // A list is named by its label and the entry it shows.
        QCOMPARE(QAccessible::queryAccessibleInterface(h->item("select_roles"))->text(QAccessible::Name),
                 QStringLiteral("Role addresses (info@, sales@): Flag them"));
    }
};

// Supplies `main`, which creates the application and runs the private slots in the order they are
// declared. The moc output is included after it because the class with Q_OBJECT is defined in a
// .cpp file.
QTEST_MAIN(FormTest)
#include "form_qttest.moc"
