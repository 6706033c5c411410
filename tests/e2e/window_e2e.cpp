// The whole road of a list in a real window on an X server: the page in a
// QQuickView on the xcb platform, driven by pointer and keyboard events that
// the X server itself delivers (XTEST), the CSV written through Qt's own
// save dialog into a scratch folder. Run it under tests/e2e/xvfb_run.sh.
#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "shell/qt_platform_services.h"
#include "shell/startup.h"
#include "l10n/translator.h"
#include "../qt/quick_items.h"

using namespace tarnwick;

namespace {


// Input through the X server, as a user's mouse and keyboard would send it.
class XInput {
public:
    XInput() : display_(XOpenDisplay(nullptr)) {}
    ~XInput() {
        if (display_) XCloseDisplay(display_);
    }
    bool usable() const {
        int event = 0, error = 0, major = 0, minor = 0;
        return display_ && XTestQueryExtension(display_, &event, &error, &major, &minor);
    }
    void moveTo(QPoint global) {
        XTestFakeMotionEvent(display_, -1, global.x(), global.y(), CurrentTime);
        sync();
    }
    void click(QPoint global) {
        moveTo(global);
        QTest::qWait(30);
        button(1);
    }
    // Positive notches scroll down.
    void wheel(QPoint global, int notches) {
        moveTo(global);
        for (int i = 0; i < std::abs(notches); ++i) button(notches > 0 ? 5 : 4);
    }
    void key(KeySym symbol) {
        const KeyCode code = XKeysymToKeycode(display_, symbol);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        sync();
        QTest::qWait(15);
    }
    // A key pressed while Ctrl is held down.
    void control(KeySym symbol) {
        const KeyCode ctrl = XKeysymToKeycode(display_, XK_Control_L);
        XTestFakeKeyEvent(display_, ctrl, True, CurrentTime);
        key(symbol);
        XTestFakeKeyEvent(display_, ctrl, False, CurrentTime);
        sync();
        QTest::qWait(15);
    }
    // Lower-case letters, digits and spaces: keys without a modifier.
    void type(const QString& text) {
        for (const QChar c : text) key(c == QLatin1Char(' ') ? XK_space : XStringToKeysym(QString(c).toLatin1().constData()));
    }

private:
    void button(unsigned int which) {
        XTestFakeButtonEvent(display_, which, True, CurrentTime);
        XTestFakeButtonEvent(display_, which, False, CurrentTime);
        sync();
        QTest::qWait(30);
    }
    void sync() { XSync(display_, False); }

    Display* display_;
};

}  // namespace

class WindowE2E : public QObject {
    Q_OBJECT

    QTemporaryDir scratch;
    QString startFolder;
    QtPlatformServices* services = nullptr;
    QQmlEngine* engine = nullptr;
    QQuickView* view = nullptr;
    Application* app = nullptr;
    XInput input;

    QQuickItem* item(const QString& name) { return findItem(view->contentItem(), name); }
    QPoint globalCentre(QQuickItem* target) {
        return view->mapToGlobal(target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    }
    // Wheels the scrolling pane under `pane` until `target` lies wholly
    // inside it, then waits for the pane to stop: a press on a moving pane
    // only stops it.
    bool scrollIntoView(QQuickItem* pane, QQuickItem* target) {
        const auto box = [&] { return target->mapRectToItem(pane, QRectF(0, 0, target->width(), target->height())); };
        bool wheeled = false;
        for (int i = 0; i < 60; ++i) {
            const QRectF now = box();
            if (now.top() >= 0 && now.bottom() <= pane->height()) {
                if (!wheeled) return true;
                QRectF last = now;
                return QTest::qWaitFor([&] {
                    QTest::qWait(150);
                    const QRectF settled = box();
                    return std::exchange(last, settled) == settled;
                });
            }
            input.wheel(globalCentre(pane), now.top() < 0 ? -1 : 1);
            wheeled = true;
            QTest::qWait(60);
        }
        return false;
    }
    void click(QQuickItem* target, QQuickItem* pane = nullptr) {
        QVERIFY(target);
        QTRY_VERIFY(target->isVisible() && target->isEnabled());
        if (pane) QVERIFY(scrollIntoView(pane, target));
        input.click(globalCentre(target));
    }
    QAbstractItemModel* shownRows() {
        return qvariant_cast<QAbstractItemModel*>(item(QStringLiteral("dataTable"))->property("model"));
    }
    QStringList column(int index) {
        QAbstractItemModel* rows = shownRows();
        QStringList texts;
        for (int r = 0; r < rows->rowCount(); ++r) texts << rows->index(r, index).data().toString();
        return texts;
    }
    QFileDialog* fileDialog() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) return dialog;
        return nullptr;
    }

    // Every loaded cell is as wide as its text needs, up to the cell limit:
    // a column sized before its rows loaded lets the texts run over each other.
    void columnsHoldTheirText() {
        QQuickItem* table = item(QStringLiteral("dataTable"));
        QVERIFY(table);
        QTRY_VERIFY(!table->property("rows").isNull());
        int loaded = 0;
        QString cramped;
        const auto scan = [&] {
            loaded = 0;
            cramped.clear();
            for (int r = 0; r < table->property("rows").toInt(); ++r) {
                for (int c = 0; c < table->property("columns").toInt(); ++c) {
                    QQuickItem* cell = nullptr;
                    QMetaObject::invokeMethod(table, "itemAtCell", Q_RETURN_ARG(QQuickItem*, cell), Q_ARG(QPoint, QPoint(c, r)));
                    if (!cell || cell->childItems().isEmpty()) continue;
                    ++loaded;
                    QQuickItem* text = cell->childItems().first();
                    if (cell->width() + 0.5 < std::min<qreal>(280, text->implicitWidth() + 24))
                        cramped += QStringLiteral("%1 in %2px; ").arg(text->property("text").toString()).arg(cell->width());
                }
            }
            // The clean list: the header and 8 rows of 4 cells, all loaded.
            return loaded == 9 * 4 && cramped.isEmpty();
        };
        QVERIFY2(QTest::qWaitFor(scan, 3000), qPrintable(QStringLiteral("%1 cells loaded; %2").arg(loaded).arg(cramped)));
    }

private slots:
    // A QML warning (a binding loop, a failed lookup) fails the test. The
    // patterns hold for one test function at a time.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/|ReferenceError|TypeError"))); }

    void initTestCase() {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) QSKIP("needs the xcb platform on an X server");
        if (!input.usable()) QSKIP("the X server has no XTEST extension");
        QVERIFY(scratch.isValid());
        // The sample's exports are offered in the user's documents folder:
        // here the scratch folder's, as its HOME.
        startFolder = QDir::currentPath();
        QVERIFY(QDir::setCurrent(scratch.path()));
        qputenv("HOME", QFile::encodeName(scratch.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratch.filePath(QStringLiteral(".config"))));
        QVERIFY(QDir(scratch.path()).mkpath(QStringLiteral("Documents")));

        // Qt's own dialogs and network; no host, so the channels answer nothing.
        services = new QtPlatformServices(
            [](const std::string&, const std::string&, const std::string&, std::function<void(bool, std::string)> reply) {
                reply(false, "no host");
            },
            {});
        engine = new QQmlEngine;
        view = new QQuickView(engine, nullptr);
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->setPosition(0, 0);
        view->resize(1280, 720);
        prepareQtSide(*engine, {});
        StartOptions options;
        options.dark = false;
        options.language = "en";
        app = new Application(*engine, *view, *services, options, engine);
        // As the entry point does: the dialogs belong to the window.
        services->setDialogOwner(view);
        bool started = false;
        app->start([&] { started = true; });
        QTRY_VERIFY(started);
        view->show();
        view->requestActivate();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        QVERIFY(QTest::qWaitForWindowActive(view));
    }

    void cleanupTestCase() {
        delete view;
        delete engine;
        delete services;
        QDir::setCurrent(startFolder);
    }

    void sampleCleanSwitchSearchExport() {
        QQuickItem* form = item(QStringLiteral("formPane"));
        QQuickItem* results = item(QStringLiteral("resultsPane"));
        QVERIFY(form && results);

        // Sample: the header's button.
        QVERIFY(!item(QStringLiteral("runButton"))->isEnabled());
        click(item(QStringLiteral("sampleButton")));
        QTRY_VERIFY(item(QStringLiteral("loadedLine")));
        QCOMPARE(item(QStringLiteral("loadedLine"))->property("text").toString(),
                 QStringLiteral("sample-list.csv · 14 rows"));

        // Clean: the form's run button, scrolled to with the wheel.
        click(item(QStringLiteral("runButton")), form);
        QTRY_VERIFY(item(QStringLiteral("summaryLabel")) && item(QStringLiteral("summaryLabel"))->isVisible());
        QTRY_COMPARE(item(QStringLiteral("segment_0"))->property("label").toString(), QStringLiteral("Clean list (8)"));
        QCOMPARE(shownRows()->rowCount(), 1 + 8);
        columnsHoldTheirText();

        // Switch to the removed rows.
        QCOMPARE(item(QStringLiteral("segment_1"))->property("label").toString(), QStringLiteral("Removed (6)"));
        click(item(QStringLiteral("segment_1")), results);
        QTRY_VERIFY(item(QStringLiteral("segment_1"))->property("selected").toBool());
        QTRY_COMPARE(shownRows()->rowCount(), 1 + 6);
        QCOMPARE(column(0).first(), QStringLiteral("Row"));

        // Search, typed into the field: capitals do not matter, neither do spaces around it.
        QQuickItem* search = item(QStringLiteral("searchField"));
        click(search, results);
        QTRY_VERIFY(search->hasActiveFocus());
        input.type(QStringLiteral(" shared "));
        QTRY_COMPARE(search->property("text").toString(), QStringLiteral(" shared "));
        QTRY_COMPARE(shownRows()->rowCount(), 1 + 2);
        QCOMPARE(column(2).mid(1), (QStringList{QStringLiteral("sales@brightlane.com"), QStringLiteral("info@haddad.co.uk")}));

        // Export: Qt's save dialog offers the table's name in the documents
        // folder; Return takes it.
        click(item(QStringLiteral("exportButton")), results);
        QFileDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = fileDialog()) != nullptr);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Save File"));
        QLineEdit* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        QTRY_COMPARE(name->text(), QStringLiteral("tarnwick-removed.csv"));
        QTRY_VERIFY(QApplication::activeWindow() == dialog);
        input.moveTo(dialog->mapToGlobal(dialog->rect().center()));
        input.key(XK_Return);
        QTRY_VERIFY(!fileDialog());

        const QString path = scratch.filePath(QStringLiteral("Documents/tarnwick-removed.csv"));
        QTRY_VERIFY(QFile::exists(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Every removed row, not only the two the search shows; CRLF after each record.
        const QByteArray expected =
            "Row,Name,Original,Reason\r\n"
            "4,A. Lima,Ana.Lima@Gmail.COM,Duplicate of row 2\r\n"
            "5,Sales Team,sales@brightlane.com,Role address (shared inbox)\r\n"
            "7,Dev Patel,dev patel@fieldworks.net,Not a valid email address\r\n"
            "8,Test User,test123@mailinator.com,Disposable (temporary) address\r\n"
            "12,Office,info@haddad.co.uk,Role address (shared inbox)\r\n"
            "15,Address missing,,No email\r\n";
        QCOMPARE(file.readAll(), expected);
        // The confirmation, and the view as it was.
        QObject* snackbar = view->rootObject()->findChild<QObject*>(QStringLiteral("resultsSnackbar"));
        QVERIFY(snackbar);
        QTRY_COMPARE(snackbar->property("text").toString(), QStringLiteral("Removed saved."));
        QVERIFY(snackbar->property("visible").toBool());
        QCOMPARE(shownRows()->rowCount(), 1 + 2);
    }

    // The window behind an open dialog, clicked and then sent the page's
    // shortcuts through the X server: whatever gets the keys (the dialog, as
    // a window manager arranges, or the window, where none runs), no second
    // dialog opens, nothing runs and the focus stays where it was.
    void shortcutsWaitForTheDialog() {
        QVERIFY(app->controller().outcome());
        const auto outcome = app->controller().outcome();
        QQuickItem* search = item(QStringLiteral("searchField"));
        QVERIFY(search);
        QTRY_VERIFY(view->isActive() || (view->requestActivate(), QTest::qWaitForWindowActive(view)));
        input.control(XK_o);
        QTRY_VERIFY(fileDialog());
        QFileDialog* dialog = fileDialog();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Select File"));
        QTRY_VERIFY(QApplication::activeWindow() == dialog);

        // A click on the page beside the dialog, on no control.
        QQuickItem* summary = item(QStringLiteral("summaryLabel"));
        QVERIFY(summary);
        const QPoint beside = view->mapToGlobal(summary->mapToScene(QPointF(summary->width() - 4, 4)).toPoint());
        QVERIFY2(!dialog->frameGeometry().contains(beside), "the dialog covers the page's summary");
        input.click(beside);
        QTest::qWait(300);
        QQuickItem* focusBefore = view->activeFocusItem();
        for (const KeySym key : {XK_o, XK_s, XK_p, XK_f, XK_Return}) {
            input.control(key);
            QTest::qWait(150);
            const QString name = QString::fromLatin1(XKeysymToString(key));
            QVERIFY2(fileDialog() == dialog, qPrintable(QStringLiteral("Ctrl+%1 opened another dialog").arg(name)));
            int shown = 0;
            for (QWidget* w : QApplication::topLevelWidgets()) shown += qobject_cast<QFileDialog*>(w) && w->isVisible();
            QVERIFY2(shown == 1, qPrintable(QStringLiteral("Ctrl+%1: %2 dialogs").arg(name).arg(shown)));
            QVERIFY2(app->controller().outcome() == outcome && !app->controller().busy(),
                     qPrintable(QStringLiteral("Ctrl+%1 ran the list again").arg(name)));
            QVERIFY2(view->activeFocusItem() == focusBefore && !search->hasActiveFocus(),
                     qPrintable(QStringLiteral("Ctrl+%1 moved the page's focus").arg(name)));
        }
        dialog->reject();
        QTRY_VERIFY(!fileDialog());
        view->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(view));
        // Ctrl+F acts again once the dialog is gone.
        input.control(XK_f);
        QTRY_VERIFY(search->hasActiveFocus());
    }

    void rebuiltWithResults() {
        // A language change builds the table anew with its rows already there.
        QVERIFY(app->controller().outcome());
        app->controller().selectTable(0);
        QQuickItem* before = item(QStringLiteral("dataTable"));
        translator().setLanguage("de");
        QTRY_VERIFY(item(QStringLiteral("dataTable")) && item(QStringLiteral("dataTable")) != before);
        columnsHoldTheirText();
        translator().setLanguage("en");
    }
};

QTEST_MAIN(WindowE2E)
#include "window_e2e.moc"
