// The open and save dialogs of the Qt platform services in front of the
// whole page: each belongs to the window and holds it while it is up, so no
// action of the page runs and no second dialog opens behind the first.
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QFileDialog>
#include <QMimeData>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QTest>
#include <qpa/qplatformdrag.h>
#include <qpa/qwindowsysteminterface.h>

#include "shell/qt_platform_services.h"
#include "shell/startup.h"
#include "l10n/translator.h"
#include "screens/theme.h"
#include "quick_items.h"
#include "scratch_file.h"

using namespace tarnwick;

namespace {

QList<QFileDialog*> openDialogs() {
    QList<QFileDialog*> found;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) found << dialog;
    return found;
}

}  // namespace

class DialogsTest : public QObject {
    Q_OBJECT

    // The settings store and the opener answer nothing here.
    QtPlatformServices services{[](const std::string&, const std::string&, const std::string&,
                                   std::function<void(bool, std::string)> reply) { reply(false, {}); },
                                {}};
    QQmlEngine* engine = nullptr;
    QQuickView* view = nullptr;
    Application* app = nullptr;

    ToolController& controller() { return app->controller(); }
    QQuickItem* item(const QString& name) {
        for (QQuickItem* found : findItems(view->contentItem(), name))
            if (found->isVisible()) return found;
        return nullptr;
    }
    QPoint centre(QQuickItem* target) {
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    }
    void click(const QString& name) {
        QQuickItem* target = item(name);
        QVERIFY2(target, qPrintable(name + " is not on show"));
        QTest::mouseClick(view, Qt::LeftButton, {}, centre(target));
    }
    // The sample cleaned, so that "Export CSV" is on show.
    bool showResults() {
        controller().loadSample();
        controller().run();
        return QTest::qWaitFor([this] { return controller().outcome() != nullptr; });
    }
    bool useLanguage(const std::string& code) {
        bool applied = false;
        translator().applyLanguage(code, [&] { applied = true; });
        return QTest::qWaitFor([&] { return applied; });
    }
    // The two buttons that open a file dialog, a test row each.
    static void openerRows() {
        QTest::addColumn<QString>("opener");
        QTest::newRow("open") << "chooseButton";
        QTest::newRow("save") << "exportButton";
    }
    void closeDialogs() {
        for (QFileDialog* dialog : openDialogs()) dialog->reject();
        QTRY_VERIFY(openDialogs().isEmpty());
        QTRY_VERIFY(view->isActive() || (view->requestActivate(), QTest::qWaitForWindowActive(view)));
    }

private slots:
    void initTestCase() {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/|ReferenceError|TypeError")));
        engine = new QQmlEngine;
        view = new QQuickView(engine, nullptr);
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->resize(1280, 720);
        prepareQtSide(*engine, {});
        StartOptions options;
        options.dark = false;  // no desktop portal here
        app = new Application(*engine, *view, services, options, engine);
        // As the entry point does: the dialogs belong to the application's window.
        services.setDialogOwner(view);
        bool started = false;
        app->start([&] { started = true; });
        QTRY_VERIFY(started);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        view->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(view));
    }
    void cleanupTestCase() {
        closeDialogs();
        delete view;
        delete engine;
    }
    void init() {
        closeDialogs();
        controller().startOver();
    }

    // "Choose CSV or XLSX" opens "Select File", "Export CSV" opens "Save File":
    // each in front of the page, which takes no click and no shortcut until
    // the dialog closes.
    void dialogHoldsThePage_data() {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("title");
        QTest::newRow("open") << "chooseButton" << "Select File";
        QTest::newRow("save") << "exportButton" << "Save File";
    }
    void dialogHoldsThePage() {
        QFETCH(QString, opener);
        QFETCH(QString, title);
        const bool saving = opener == QLatin1String("exportButton");
        if (saving) QVERIFY(showResults());
        QTRY_VERIFY(item(opener));
        click(opener);
        QTRY_COMPARE(openDialogs().size(), 1);
        QFileDialog* dialog = openDialogs().first();
        QCOMPARE(dialog->windowTitle(), title);

        // The page's actions do nothing while the dialog is up.
        const bool hadOutcome = controller().outcome() != nullptr;
        click(QStringLiteral("sampleButton"));
        click(opener);
        QTest::keySequence(view, QKeySequence(QStringLiteral("Ctrl+O")));
        QTest::qWait(300);
        QCOMPARE(openDialogs().size(), 1);
        QCOMPARE(controller().inputsReady(), saving);
        QCOMPARE(controller().outcome() != nullptr, hadOutcome);
        // It belongs to the window: the system keeps it in front of it.
        QVERIFY(dialog->windowHandle());
        QCOMPARE(dialog->windowHandle()->transientParent(), static_cast<QWindow*>(view));

        // Once it is closed, the page answers again.
        dialog->reject();
        QTRY_VERIFY(openDialogs().isEmpty());
        view->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(view));
        click(QStringLiteral("startOverButton"));
        QTRY_VERIFY(!controller().inputsReady());
    }

    // The main window brought to the front while a dialog is up (a click on
    // it under a window manager, or no window manager at all) still takes no
    // shortcut: no second dialog, no run, no jump to the search field.
    void shortcutsWaitForTheDialog_data() { openerRows(); }
    void shortcutsWaitForTheDialog() {
        QFETCH(QString, opener);
        QVERIFY(showResults());
        const auto outcome = controller().outcome();
        QTRY_VERIFY(item(opener));
        click(opener);
        QTRY_COMPARE(openDialogs().size(), 1);

        view->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(view));
        // The window gives the focus back to the button that opened the dialog.
        QTRY_VERIFY(view->activeFocusItem() && view->activeFocusItem()->objectName() == opener);
        QQuickItem* focusBefore = view->activeFocusItem();
        for (const char* keys : {"Ctrl+O", "Ctrl+S", "Ctrl+F", "Ctrl+Return", "Ctrl+Enter"}) {
            QTest::keySequence(view, QKeySequence(QString::fromLatin1(keys)));
            QTest::qWait(100);
            QVERIFY2(openDialogs().size() == 1, keys);
            QVERIFY2(controller().outcome() == outcome && !controller().busy(), keys);
            QVERIFY2(view->activeFocusItem() == focusBefore,
                     qPrintable(QStringLiteral("%1 moved the focus from %2 to %3").arg(QLatin1String(keys))
                                    .arg(focusBefore ? focusBefore->objectName() : QStringLiteral("nothing"))
                                    .arg(view->activeFocusItem() ? view->activeFocusItem()->objectName() : QStringLiteral("nothing"))));
        }
        closeDialogs();
        // The same keys act again once it is closed.
        QTest::keySequence(view, QKeySequence(QStringLiteral("Ctrl+S")));
        QTRY_COMPARE(openDialogs().size(), 1);
    }

    // A file dragged from the file manager onto the window while a dialog
    // is up is neither shown a drop place nor loaded; once the dialog is
    // closed, the same drop loads it.
    void dropWaitsForTheDialog() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString list = dir.filePath(QStringLiteral("dropped.csv"));
        QVERIFY(writeScratchFile(list, "email\nann@example.com\n"));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(list)});
        // As the platform hands a drag from another program to the window.
        const QPoint at(view->width() / 2, view->height() / 2);
        const auto drop = [&] {
            const QPlatformDragQtResponse over =
                QWindowSystemInterface::handleDrag(view, &data, at, Qt::CopyAction, Qt::LeftButton, {});
            const QPlatformDropQtResponse dropped =
                QWindowSystemInterface::handleDrop(view, &data, at, Qt::CopyAction, Qt::NoButton, {});
            return over.isAccepted() && dropped.isAccepted();
        };

        QTRY_VERIFY(item(QStringLiteral("chooseButton")));
        click(QStringLiteral("chooseButton"));
        QTRY_COMPARE(openDialogs().size(), 1);
        QVERIFY2(!drop(), "the window took a drop behind its dialog");
        QTest::qWait(200);
        QVERIFY(!controller().inputsReady());
        QCOMPARE(openDialogs().size(), 1);

        closeDialogs();
        QVERIFY(drop());
        QTRY_VERIFY(controller().inputsReady());
    }

    // A link dragged from a web page is refused as it enters: no drop place
    // is shown for what cannot be loaded, and nothing changes.
    void linkIsNoFile() {
        QMimeData data;
        data.setUrls({QUrl(QStringLiteral("https://example.com/list.csv"))});
        const QPoint at(view->width() / 2, view->height() / 2);
        const QPlatformDragQtResponse over =
            QWindowSystemInterface::handleDrag(view, &data, at, Qt::CopyAction, Qt::LeftButton, {});
        QVERIFY(!over.isAccepted());
        QQuickItem* hint = item(QStringLiteral("dropHint"));
        QVERIFY(!hint || !hint->isVisible());
        QVERIFY(!QWindowSystemInterface::handleDrop(view, &data, at, Qt::CopyAction, Qt::NoButton, {}).isAccepted());
        QTest::qWait(100);
        QVERIFY(!controller().inputsReady());
    }

    // Where the desktop has no file dialog of its own, Qt's follows the
    // page's theme: dark over the dark page, light over the light one.
    void fallbackDialogTakesThePageColours_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void fallbackDialogTakesThePageColours() {
        QFETCH(bool, dark);
        Theme* theme = Theme::instance();
        QVERIFY(theme);
        theme->setForcedDark(dark);
        QTRY_VERIFY(item(QStringLiteral("chooseButton")));
        click(QStringLiteral("chooseButton"));
        QTRY_COMPARE(openDialogs().size(), 1);
        const QPalette palette = openDialogs().first()->palette();
        QCOMPARE(palette.color(QPalette::Window), theme->pageBackground());
        QCOMPARE(palette.color(QPalette::Base), theme->surface());
        QCOMPARE(palette.color(QPalette::Text), theme->onSurface());
        QCOMPARE(palette.color(QPalette::Highlight), theme->primary());
        closeDialogs();
        theme->setForcedDark(false);
    }

    // In a right-to-left language the dialog's buttons show their whole
    // words: the letters a button draws (what differs between the button
    // with its text and without) keep clear of both its edges.
    void fallbackDialogButtonsHoldTheirWords_data() { openerRows(); }
    void fallbackDialogButtonsHoldTheirWords() {
        QFETCH(QString, opener);
        QVERIFY(useLanguage("ar"));
        if (opener == QLatin1String("exportButton")) QVERIFY(showResults());
        // The page is laid out right to left: the form on the right.
        QTRY_VERIFY(item(opener) && item(QStringLiteral("formPane")) &&
                    centre(item(QStringLiteral("formPane"))).x() > view->width() / 2);
        click(opener);
        QTRY_COMPARE(openDialogs().size(), 1);
        QFileDialog* dialog = openDialogs().first();
        QCOMPARE(dialog->layoutDirection(), Qt::RightToLeft);
        const QList<QDialogButtonBox*> boxes = dialog->findChildren<QDialogButtonBox*>();
        QVERIFY(!boxes.isEmpty());
        int checked = 0;
        for (QAbstractButton* button : boxes.first()->buttons()) {
            if (!button->isVisible()) continue;
            const QString text = button->text();
            QVERIFY2(text.contains(QRegularExpression(QStringLiteral("\\p{Arabic}"))),
                     qPrintable(QStringLiteral("\"%1\" is not in Arabic").arg(text)));
            const QImage with = button->grab().toImage();
            button->setText(QString());
            const QImage without = button->grab().toImage();
            button->setText(text);
            QCOMPARE(with.size(), without.size());
            const int margin = qRound(3 * with.devicePixelRatio());
            int first = with.width(), last = -1;
            for (int y = 0; y < with.height(); ++y)
                for (int x = 0; x < with.width(); ++x)
                    if (with.pixel(x, y) != without.pixel(x, y)) {
                        first = std::min(first, x);
                        last = std::max(last, x);
                    }
            QVERIFY2(last >= 0, qPrintable(QStringLiteral("\"%1\" draws nothing").arg(text)));
            QVERIFY2(first >= margin && last < with.width() - margin,
                     qPrintable(QStringLiteral("\"%1\" is drawn from x %2 to %3 on a button %4 wide")
                                    .arg(text).arg(first).arg(last).arg(with.width())));
            ++checked;
        }
        QCOMPARE(checked, 2);  // the dialog's action and "Cancel"
        closeDialogs();
        QVERIFY(useLanguage("en"));
    }

    // "Export CSV" offers to save beside the list it came from, and in the
    // user's documents for the sample, never in the program's own folder.
    void saveDialogOpensBesideTheList() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath(QStringLiteral("Kontakte Müller"));
        QVERIFY(QDir().mkpath(folder));
        const QString list = folder + QStringLiteral("/list.csv");
        QVERIFY(writeScratchFile(list, "email,name\nann@example.com,Ann\nbob@example.org,Bob\n"));
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);

        // Cleans, presses "Export CSV" and reads where the dialog opened.
        const auto saveDialogFolder = [&](QString& shown) {
            controller().run();
            QTRY_VERIFY(controller().outcome());
            QTRY_VERIFY(item(QStringLiteral("exportButton")));
            click(QStringLiteral("exportButton"));
            QTRY_COMPARE(openDialogs().size(), 1);
            shown = openDialogs().first()->directory().absolutePath();
            closeDialogs();
        };
        QString shown;

        const QList<QQuickItem*> forms = findItems(view->contentItem(), QStringLiteral("formPane"));
        QVERIFY(!forms.isEmpty());
        QQuickItem* form = forms.first();
        QVariant handled;
        QMetaObject::invokeMethod(form, "loadDropped", Q_RETURN_ARG(QVariant, handled),
                                  Q_ARG(QVariant, QUrl::fromLocalFile(list)));
        QVERIFY(handled.toBool());
        QTRY_VERIFY(controller().inputsReady());
        saveDialogFolder(shown);
        QCOMPARE(shown, QDir(folder).absolutePath());

        click(QStringLiteral("sampleButton"));
        QTRY_VERIFY(controller().inputsReady());
        const bool hasDocuments = !documents.isEmpty() && QFileInfo(documents).isDir();
        saveDialogFolder(shown);
        QCOMPARE(shown, QDir(hasDocuments ? documents : QDir::homePath()).absolutePath());
    }

    // A file the system will not write is said in the window, by name and
    // reason, and the results stay as they were. (A folder that is a file:
    // a read-only one would not stop root, who runs the tests in CI.)
    void failedSaveIsSaid() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile notAFolder(dir.filePath(QStringLiteral("not-a-folder")));
        QVERIFY(notAFolder.open(QIODevice::WriteOnly));
        notAFolder.close();
        QVERIFY(showResults());
        const auto outcome = controller().outcome();
        QTRY_VERIFY(item(QStringLiteral("exportButton")));
        click(QStringLiteral("exportButton"));
        QTRY_COMPARE(openDialogs().size(), 1);
        QFileDialog* dialog = openDialogs().first();
        dialog->selectFile(notAFolder.fileName() + QStringLiteral("/tarnwick-clean-list.csv"));
        QVERIFY(QMetaObject::invokeMethod(dialog, "accept"));
        QTRY_VERIFY(openDialogs().isEmpty());
        QObject* snackbar = view->rootObject()->findChild<QObject*>(QStringLiteral("resultsSnackbar"));
        QVERIFY(snackbar);
        QTRY_VERIFY(snackbar->property("text").toString().startsWith(QStringLiteral("Could not save tarnwick-clean-list.csv: ")));
        QVERIFY(snackbar->property("visible").toBool());
        QCOMPARE(controller().outcome(), outcome);
        QVERIFY(!QFile::exists(notAFolder.fileName() + QStringLiteral("/tarnwick-clean-list.csv")));
        // Out of the way of the next test's pointer.
        QVERIFY(QMetaObject::invokeMethod(snackbar, "close"));
        QTRY_VERIFY(!snackbar->property("visible").toBool());
    }

    // The button's tooltip, shown while the pointer rests on it, goes when
    // its dialog opens and stays away while the dialog is up.
    void tooltipGivesWayToTheDialog() {
        QQuickItem* button = item(QStringLiteral("chooseButton"));
        QVERIFY(button);
        QTest::mouseMove(view, centre(button));
        auto* tip = QQmlProperty::read(button, QStringLiteral("ToolTip.toolTip"), qmlContext(button)).value<QObject*>();
        QVERIFY(tip);
        QTRY_VERIFY(tip->property("visible").toBool());
        QCOMPARE(tip->property("text").toString(), QStringLiteral("Choose CSV or XLSX (Ctrl+O)"));
        QTest::mouseClick(view, Qt::LeftButton, {}, centre(button));
        QTRY_COMPARE(openDialogs().size(), 1);
        QTest::qWait(900);  // longer than the tooltip's delay
        QVERIFY2(!tip->property("visible").toBool(), "the tooltip stays over the page behind the dialog");
    }
};

QTEST_MAIN(DialogsTest)
#include "dialogs_qttest.moc"
