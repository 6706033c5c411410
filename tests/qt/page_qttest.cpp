// The page frame on the offscreen platform: the breakpoint, the header's
// actions in both layouts, where results go after a run, and a language
// change that rebuilds the tree while the controller keeps its data.
#include <QFile>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QTest>

#include "shell/startup.h"
#include "fake_services.h"
#include "l10n/languages.h"
#include "screens/fonts.h"
#include "l10n/translator.h"
#include "quick_items.h"

using namespace tarnwick;

// Runs the real Application on one engine, view and set of fake services, built in initTestCase
// and shared by all the tests. Each test acts through a click, a resize or a direct controller
// call, then polls with the QTRY macros, because layout, transitions and rebuilds may finish after
// the call returns. Between tests, init clears the controller, widens the window and goes back to
// the first page. It does not reset the language or the fake assets, so a test that changes either
// puts it back at its end.
class PageTest : public QObject {
    Q_OBJECT

    FakeServices services;
    // These three stay null until initTestCase has run, and the helpers below use them without
    // checking.
    QQmlEngine* engine = nullptr;
    QQuickView* view = nullptr;
    Application* app = nullptr;

    // Searches from the window's content item, not the root object, so entries of open menus are
    // found as well. A language change rebuilds the tree, so look an item up again afterwards
    // instead of keeping its pointer.
    QQuickItem* item(const QString& name) { return findItem(view->contentItem(), name); }
    // False both for an item that is hidden and for one that does not exist, so a check for false
    // accepts either.
    bool shown(const QString& name) {
        QQuickItem* found = item(name);
        return found && found->isVisible();
    }
    ToolController& controller() { return app->controller(); }
    // The depth once any push or pop transition has ended.
    int stackDepth() {
        QQuickItem* stack = item("stack");
        // A stack still busy when the wait times out gives -1, which matches no depth a test
        // expects, so the caller's comparison fails instead of reading a depth in mid-transition.
        if (!QTest::qWaitFor([&] { return !stack->property("busy").toBool(); })) return -1;
        return stack->property("depth").toInt();
    }

    void click(QQuickItem* target) {
        // Lookup results are passed in unchecked, so null is caught here. A failed check leaves
        // only this helper: the test is marked as failed, but its next lines still run.
        QVERIFY(target);
        QVERIFY(target->isVisible() && target->isEnabled());
        // The run button sits below the fold of a 720-pixel window: scroll
        // the pane that holds it (ScrollColumn.reveal) first.
        for (QQuickItem* pane = target->parentItem(); pane; pane = pane->parentItem()) {
            // Looks for the nearest ancestor that offers reveal. An untyped QML parameter is
            // listed as QVariant, so the signature has to be spelled this way, and the argument
            // below is wrapped in a QVariant to match. A target with no such ancestor is clicked
            // where it stands.
            if (pane->metaObject()->indexOfMethod("reveal(QVariant)") < 0) continue;
            QMetaObject::invokeMethod(pane, "reveal", Q_ARG(QVariant, QVariant::fromValue<QObject*>(target)));
            break;
        }
        // Worked out only after the reveal, since scrolling moves the target in the scene.
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(view, Qt::LeftButton, {}, centre.toPoint());
    }

    // The height is always 720; a test that needs another height resizes the view itself.
    void resizeTo(int width) {
        view->resize(width, 720);
        QTRY_COMPARE(view->contentItem()->width(), qreal(width));
        // The page's own flag must agree with the breakpoint: 979 has to give false and 980 true.
        // Waiting for it here means callers start from the settled layout.
        QTRY_COMPARE(item("toolPage")->property("wide").toBool(), width >= 980);
    }

    // Opens the narrow menu and clicks the entry with this object name.
    void chooseFromMore(const QString& entry, const QString& expectedText) {
        // Works only below 980 pixels, because the click fails on a hidden button and the wide
        // layout hides this one.
        click(item("moreButton"));
        QQuickItem* menuItem = nullptr;
        // The lookup sits inside the macro so that it is repeated on every try, as the entry may
        // not exist until the menu has opened.
        QTRY_VERIFY((menuItem = findItem(view->contentItem(), entry)) && menuItem->isVisible());
        QCOMPARE(menuItem->property("text").toString(), expectedText);
        QTest::qWait(400);  // let the opening transition settle
        click(menuItem);
        // Closed means gone from the tree or merely hidden. The lookup comes first so that
        // menuItem is not touched once the entry has gone.
        QTRY_VERIFY(!findItem(view->contentItem(), entry) || !menuItem->isVisible());
    }

private slots:
    void initTestCase() {
        // An error in a QML binding or handler only logs a warning and the page carries on, so
        // matching warnings are turned into failures.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/|ReferenceError|TypeError")));
        // Two words are enough to tell a German page from an English one. Tests that need the full
        // wording load the real file over this entry and restore it afterwards.
        services.assets[translationAssetPath("de")] = R"({"Sample": "Beispiel", "More": "Mehr"})";
        engine = new QQmlEngine;
        view = new QQuickView(engine, nullptr);
        // The root item takes the size of the view, which is how a resize in a test reaches the
        // page and its breakpoint.
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->resize(1280, 720);
        prepareQtSide(*engine, {});
        StartOptions options;
        options.dark = false;  // no desktop portal here
        app = new Application(*engine, *view, services, options, engine);
        bool started = false;
        // Start reports its end through a callback, so the root object is checked only after that
        // has arrived.
        app->start([&] { started = true; });
        QTRY_VERIFY(started);
        QVERIFY(view->rootObject());
        // An en dash with a space on either side.
        QCOMPARE(view->rootObject()->property("applicationTitle").toString(),
                 QString::fromUtf8("Tarnwick \xE2\x80\x93 korvane"));
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
    }

    void init() {
        controller().startOver();
        resizeTo(1280);
        // Widening does not close an open results page, so one left by a test that stopped halfway
        // has to be closed with its back button.
        if (stackDepth() > 1) click(item("backButton"));
        QTRY_COMPARE(stackDepth(), 1);
    }

    void breakpoint_data() {
        // The rows take both sides of the edge and one width well away from it on each side. Since
        // init runs before each row, every one starts from 1280.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("979 is narrow") << 979 << false;
        QTest::newRow("980 is wide") << 980 << true;
        QTest::newRow("1280 is wide") << 1280 << true;
        QTest::newRow("600 is narrow") << 600 << false;
    }
    void breakpoint() {
        QFETCH(int, width);
        QFETCH(bool, wide);
        resizeTo(width);
        QTRY_COMPARE(shown("resultsPane"), wide);
        QCOMPARE(shown("divider"), wide);
        QCOMPARE(shown("sampleButton"), wide);
        QCOMPARE(shown("startOverButton"), wide);
        QCOMPARE(shown("moreButton"), !wide);
        QCOMPARE(shown("languagePicker"), true);
        QQuickItem* form = item("formPane");
        // The form is fixed at 440 pixels when wide and fills the window when narrow.
        QTRY_COMPARE(form->width(), wide ? 440.0 : qreal(width));
        if (wide) {
            QCOMPARE(item("divider")->width(), 1.0);
            // 440 for the form and 1 for the divider put the results at 441. They take the rest:
            // 539 pixels at a width of 980, 839 at 1280.
            QCOMPARE(item("resultsPane")->x(), 441.0);
            QCOMPARE(item("resultsPane")->width(), qreal(width - 441));
        }
    }

    void wideHeaderActionsCallTheController() {
        QCOMPARE(item("sampleButton")->property("text").toString(), QStringLiteral("Sample"));
        click(item("sampleButton"));
        QTRY_VERIFY(controller().inputsReady());
        QVERIFY(shown("loadedLine"));
        // Set away from its default, so that the last check proves the button resets the options
        // as well as dropping the inputs.
        controller().setOption("typos", "Remove them");
        click(item("startOverButton"));
        QTRY_VERIFY(controller().inputs().empty());
        QCOMPARE(controller().value("typos"), std::string("Fix them"));
    }

    void narrowMenuDoesTheSame() {
        // The widest window that still has the menu.
        resizeTo(979);
        chooseFromMore(QStringLiteral("sampleMenuItem"), QStringLiteral("Load sample"));
        QTRY_VERIFY(controller().inputsReady());
        chooseFromMore(QStringLiteral("startOverMenuItem"), QStringLiteral("Start over"));
        QTRY_VERIFY(controller().inputs().empty());
    }

    void headerStaysUsableWhileBusy() {
        controller().loadSample();
        QMetaObject::invokeMethod(item("toolPage"), "runTool");
        // The click helper also checks that the button is enabled, so a header that switched it
        // off during a run would fail here. Whichever finishes first, the inputs must be loaded at
        // the end.
        click(item("sampleButton"));  // may land while the run is still going
        QTRY_VERIFY(!controller().busy());
        QVERIFY(controller().inputsReady());
    }

    void narrowRunOpensTheResultsPage() {
        resizeTo(800);
        controller().loadSample();
        // The click helper checks only once whether its target is enabled, so the wait belongs
        // here.
        QTRY_VERIFY(item("runButton")->isEnabled());
        click(item("runButton"));
        QTRY_VERIFY(controller().outcome() != nullptr);
        QTRY_COMPARE(stackDepth(), 2);
        QTRY_VERIFY(shown("resultsPage"));
        // Widening keeps the page open.
        resizeTo(1280);
        QCOMPARE(stackDepth(), 2);
        click(item("backButton"));
        QTRY_COMPARE(stackDepth(), 1);
        // The results stay in the controller and show in the wide pane.
        QTRY_VERIFY(shown("resultsPane"));
        QVERIFY(!item("summaryLabel")->property("text").toString().isEmpty());
    }

    void wideRunOpensNothing() {
        controller().loadSample();
        QTRY_VERIFY(item("runButton")->isEnabled());
        click(item("runButton"));
        QTRY_VERIFY(controller().outcome() != nullptr);
        // That nothing opens cannot be polled for: the depth is 1 from the start and would pass at
        // once. The pause gives an unwanted page time to be pushed.
        QTest::qWait(200);
        QCOMPARE(stackDepth(), 1);
    }

    void failedNarrowRunOpensNothing() {
        resizeTo(800);
        controller().loadSample();
        controller().setOption("email", "");  // the run needs an email column
        QMetaObject::invokeMethod(item("toolPage"), "runTool");
        QTRY_VERIFY(controller().error().has_value());
        QTest::qWait(200);
        QCOMPARE(stackDepth(), 1);
        QTRY_VERIFY(shown("errorLine"));
    }

    void languageChangeRebuildsButKeepsTheData() {
        controller().loadSample();
        // Kept only to compare addresses; the old page must not be used once the language has
        // changed.
        QQuickItem* before = item("toolPage");
        translator().setLanguage("de");
        QTRY_VERIFY(item("toolPage") && item("toolPage") != before);
        QTRY_COMPARE(item("sampleButton")->property("text").toString(), QStringLiteral("Beispiel"));
        QVERIFY(controller().inputsReady());
        QTRY_VERIFY(shown("loadedLine"));
        QCOMPARE(services.stored["qx.lang.v1"], std::string("de"));
        // Qt's own texts follow the language too.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));

        // Right to left: the brand mark moves to the right-hand side.
        translator().setLanguage("ar");
        // Either half may fail for a while: the mark can be missing during the rebuild, and then
        // not yet be in its place. At 1280 pixels its left edge has to pass 640.
        QTRY_VERIFY(item("brandMark") &&
                    item("brandMark")->mapToScene(QPointF(0, 0)).x() > view->width() / 2);
        // The fake services hold no Arabic texts, so the layout is mirrored while the words stay
        // as written in the source.
        QCOMPARE(item("sampleButton")->property("text").toString(), QStringLiteral("Sample"));
        translator().setLanguage("en");
        QTRY_VERIFY(item("brandMark") && item("brandMark")->mapToScene(QPointF(0, 0)).x() < view->width() / 2);
        QVERIFY(controller().inputsReady());
        // Qt's German texts have to be taken out again on the way back, not just added on the way
        // in.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    }

    // With a list loaded and an error to show, the run button, the error
    // and the privacy note lie inside the form pane and the window, in every
    // language, from the smallest window up; the form's scroll bar shows
    // whenever the form runs on beneath the fold.
    // "Clean list" is the run button's verb and the first table's noun: a
    // language that words them apart shows each in its place, and the
    // table's other names keep their one translation.
    void tableTitleAndRunButtonWordedApart() {
        // The services are shared, so the two-word German entry is put back at the end for the
        // tests that follow.
        const auto assets = services.assets;
        QFile file(QStringLiteral(TARNWICK_SOURCE_DIR "/assets/l10n/de.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        services.assets[translationAssetPath("de")] = file.readAll().toStdString();
        // The button may be missing for a moment during the rebuild, so an absent one reads as
        // empty text and the comparison is tried again.
        const auto runLabel = [this] { return item("runButton") ? item("runButton")->property("text").toString() : QString(); };
        translator().setLanguage("de");
        QTRY_COMPARE(runLabel(), QStringLiteral("Liste bereinigen"));
        controller().loadSample();
        controller().run();
        QTRY_VERIFY(controller().outcome() != nullptr);
        QTRY_VERIFY(item("segment_1"));
        // The numbers come from cleaning the built-in sample, 8 rows kept and 6 removed, so a
        // change to the sample or to the cleaning rules changes them here too.
        QCOMPARE(item("segment_0")->property("label").toString(), QStringLiteral("Bereinigte Liste (8)"));
        QCOMPARE(item("segment_1")->property("label").toString(), QStringLiteral("Entfernt (6)"));
        translator().setLanguage("en");
        QTRY_COMPARE(runLabel(), QStringLiteral("Clean list"));
        QTRY_VERIFY(item("segment_0"));
        // No second run was made: the outcome outlived the switch and only its title is worded
        // anew.
        QCOMPARE(item("segment_0")->property("label").toString(), QStringLiteral("Clean list (8)"));
        services.assets = assets;
    }

    void runButtonAndErrorStayInSight() {
        const auto assets = services.assets;
        for (const LanguageOption& language : SupportedLanguages) {
            const std::string code(language.code);
            QFile file(QStringLiteral(TARNWICK_SOURCE_DIR "/assets/l10n/%1.json").arg(QString::fromStdString(code)));
            // A language without a file of its own keeps whatever the services already hold for
            // it.
            if (file.open(QIODevice::ReadOnly)) services.assets[translationAssetPath(code)] = file.readAll().toStdString();
        }
        for (const LanguageOption& language : SupportedLanguages) {
            const std::string code(language.code);
            translator().setLanguage(code);
            QTRY_COMPARE(QString::fromStdString(translator().currentLanguage()), QString::fromStdString(code));
            controller().loadSample();
            // The empty file is what raises the error, without any run. The input's id is read
            // from the spec, so it follows a rename there.
            controller().loadFile(controller().spec().inputs.front().id, "", "empty.csv", {});
            QTRY_VERIFY(controller().error().has_value());
            // A roomy wide window, the narrowest wide one with less height, and a small narrow
            // one.
            for (const QSize size : {QSize(1280, 720), QSize(980, 600), QSize(360, 640)}) {
                // All languages and sizes run inside one test, so the messages must say which pair
                // failed.
                const QString where = QStringLiteral("%1 at %2x%3").arg(QString::fromStdString(code)).arg(size.width()).arg(size.height());
                view->resize(size);
                QTRY_COMPARE(view->contentItem()->size(), QSizeF(size));
                QTRY_VERIFY(item("formPane") && item("errorBox") && item("errorBox")->isVisible());
                QTRY_VERIFY(item("formPane")->height() > 0);
                // Cut down to the window, so a part that lies inside the pane but beyond the
                // window's edge still counts as out of sight.
                const QRectF pane = item("formPane")->mapRectToScene(item("formPane")->boundingRect())
                                        .intersected(QRectF(QPointF(0, 0), QSizeF(size)));
                for (const QString name : {"errorBox", "runButton", "privacyNote"}) {
                    QQuickItem* part = item(name);
                    QVERIFY2(part && part->isVisible(), qPrintable(where + ": " + name));
                    const QRectF drawn = part->mapRectToScene(part->boundingRect());
                    QVERIFY2(pane.contains(drawn), qPrintable(QStringLiteral("%1: %2 at (%3, %4, %5x%6) lies outside the pane")
                                                              .arg(where, name).arg(drawn.x()).arg(drawn.y())
                                                              .arg(drawn.width()).arg(drawn.height())));
                }
                QQuickItem* scroll = item("formScroll");
                QVERIFY(scroll);
                QQuickItem* bar = nullptr;
                // The bar is recognised by Qt's class name for it among the direct children, and
                // the orientation rules out a horizontal one.
                for (QQuickItem* child : scroll->childItems())
                    if (child->inherits("QQuickScrollBar") && child->property("orientation").toInt() == Qt::Vertical) bar = child;
                QVERIFY2(bar, qPrintable(where));
                // The bar is required only when the content is taller than the view; a form that
                // fits passes without one.
                const bool scrolls = scroll->property("contentHeight").toReal() > scroll->height();
                // The smallest window cannot hold the whole form.
                if (size.height() == 640) QVERIFY2(scrolls, qPrintable(where));
                if (scrolls) {
                    auto* handle = bar->property("contentItem").value<QQuickItem*>();
                    QVERIFY2(bar->isVisible() && handle, qPrintable(where));
                    // A bar can count as visible while its handle is faded out, so the handle's
                    // opacity is checked too, with time for it to fade in.
                    QTRY_VERIFY2(handle->opacity() > 0.5, qPrintable(where));
                }
            }
        }
        services.assets = assets;
        translator().setLanguage("en");
        QTRY_COMPARE(QString::fromStdString(translator().currentLanguage()), QStringLiteral("en"));
        view->resize(1280, 720);
    }

    // After any switch every text is drawn in the fonts a start in that
    // language gives: the page's labels, the plain texts and the menus.
    void fontsFollowTheLanguage() {
        controller().loadSample();
        // Urdu, Arabic and English each come up twice, Arabic once after Urdu and once after
        // Japanese, so a font left behind by an earlier switch would show. The list ends in
        // English, which later tests expect.
        for (const char* code : {"ur", "ar", "en", "ur", "hi", "ja", "ar", "en"}) {
            translator().setLanguage(code);
            const QStringList chain = fontFamilyChain(QString::fromLatin1(code));
            QTRY_VERIFY(item("heading") && item("loadedLine"));
            QTRY_COMPARE(QString::fromStdString(translator().currentLanguage()), QString::fromLatin1(code));
            for (const QString name : {"heading", "description", "loadedLine", "runButton", "titleLabel"}) {
                QQuickItem* text = item(name);
                QVERIFY2(text, qPrintable(name));
                // The whole list of families is compared, order included, so a right first font
                // with wrong fallbacks still fails.
                QTRY_COMPARE(text->property("font").value<QFont>().families(), chain);
            }
            click(item("languagePicker"));
            QQuickItem* entry = nullptr;
            QTRY_VERIFY((entry = findItem(view->contentItem(), "language_de")) && entry->isVisible());
            QCOMPARE(entry->property("font").value<QFont>().families(), chain);
            // Escape closes the menu without choosing an entry, so the language under test stays
            // as it is.
            QTest::keyClick(view, Qt::Key_Escape);
            QTRY_VERIFY(!entry->isVisible());
        }
    }

    void pickerMenuSwitchesTheLanguage() {
        controller().loadSample();
        click(item("languagePicker"));
        QQuickItem* german = nullptr;
        QTRY_VERIFY((german = findItem(view->contentItem(), "language_de")) && german->isVisible());
        QCOMPARE(german->property("text").toString(), QStringLiteral("Deutsch"));
        QQuickItem* english = findItem(view->contentItem(), "language_en");
        // Only the current language carries the check mark.
        QCOMPARE(QQmlProperty::read(english, "icon.source").toUrl().fileName(), QStringLiteral("check.svg"));
        QCOMPARE(QQmlProperty::read(german, "icon.source").toUrl().fileName(), QStringLiteral("blank.svg"));
        // The click goes to a point worked out once, so the menu has to stop moving first.
        QTest::qWait(400);
        click(german);
        QTRY_COMPARE(QString::fromStdString(translator().currentLanguage()), QStringLiteral("de"));
        // The button may be missing between the old tree and the new one, so the lookup is
        // repeated and guarded on every try.
        QTRY_COMPARE(item("sampleButton") ? item("sampleButton")->property("text").toString() : QString(),
                     QStringLiteral("Beispiel"));
        QCOMPARE(services.stored["qx.lang.v1"], std::string("de"));
        QVERIFY(controller().inputsReady());
        translator().setLanguage("en");
        QTRY_COMPARE(item("sampleButton") ? item("sampleButton")->property("text").toString() : QString(),
                     QStringLiteral("Sample"));
    }
};

QTEST_MAIN(PageTest)
#include "page_qttest.moc"
