// Drop-down lists and menus as drawn in the whole window: their colours in
// both themes, where their entries sit in either direction, that the
// language menu can be read to its last entry at the default height, and
// that a tooltip gives way to what its button opened.
#include <QElapsedTimer>
#include <QQmlProperty>
#include <QRegularExpression>
#include <QTest>
#include <QWheelEvent>

#include <functional>

#include "cleaning/cleaning_tool.h"
#include "l10n/languages.h"
#include "rendering.h"
#include "screen_fixture.h"

using namespace tarnwick;

namespace {

// The drawn item of a popup (its background's parent).
QQuickItem* popupItem(QObject* popup) {
    auto* background = popup ? popup->property("background").value<QQuickItem*>() : nullptr;
    return background ? background->parentItem() : nullptr;
}

bool isOpen(QObject* popup) { return popup && popup->property("opened").toBool(); }

// Every visible piece of text under `item`: items that carry both a text
// and the colour they draw it in.
void collectTexts(QQuickItem* item, QList<QQuickItem*>& out) {
    if (!item->isVisible() || item->opacity() == 0) return;
    const QVariant text = item->property("text"), color = item->property("color");
    if (text.typeId() == QMetaType::QString && !text.toString().isEmpty() && color.canConvert<QColor>())
        out << item;
    for (QQuickItem* child : item->childItems()) collectTexts(child, out);
}

}  // namespace

class PopupsTest : public QObject {
    Q_OBJECT

    ScriptedServices services;
    std::unique_ptr<ScreenHarness> h;

    QObject* popupNamed(const QString& name) {
        // A menu is a child object of the button it belongs to; a list's
        // popup is a property of the list.
        if (QQuickItem* list = h->item(name)) return list->property("popup").value<QObject*>();
        return h->root->findChild<QObject*>(name);
    }
    void click(QQuickItem* target) {
        QVERIFY(target && target->isVisible());
        QTest::mouseClick(h->window, Qt::LeftButton, {},
                          target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    }
    // Opens the popup called `name` from the control called `opener`.
    QObject* open(const QString& opener, const QString& name) {
        QQuickItem* control = nullptr;
        if (!QTest::qWaitFor([&] { return (control = h->item(opener)) && control->isVisible(); })) return nullptr;
        click(control);
        QObject* popup = nullptr;
        if (!QTest::qWaitFor([&] { return isOpen(popup = popupNamed(name)); })) return nullptr;
        return popup;
    }
    void setLanguage(const std::string& code) {
        bool done = false;
        translator().applyLanguage(code, [&] { done = true; });
        QTRY_VERIFY(done);
    }
    // The window built anew in this theme, as the application starts in it.
    void showIn(bool dark, int width, int height) {
        h->theme->setForcedDark(dark);
        QVERIFY(h->show(QStringLiteral("Main"), width, height));
        QTRY_VERIFY(h->item("toolPage"));
    }

private slots:
    void initTestCase() {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/|ReferenceError|TypeError")));
        h = std::make_unique<ScreenHarness>(cleaningTool(), services);
        h->controller->loadSample();
        bool started = false;
        translator().restoreLanguage([&] { started = true; });
        QTRY_VERIFY(started);
    }
    void cleanupTestCase() { h.reset(); }


    // Every entry of every drop-down and menu is readable on what is drawn
    // behind it (WCAG AA, 4.5:1), and what is drawn behind it is one of the
    // theme's colours: its card colour, or the highlighted entry's.
    void popupTextContrast_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("popup");
        for (bool dark : {false, true}) {
            const char* theme = dark ? "dark" : "light";
            for (const char* key : {"email", "name", "typos", "roles"})
                QTest::addRow("%s %s", theme, key) << dark << 1280 << QStringLiteral("select_%1").arg(key)
                                                   << QStringLiteral("select_%1").arg(key);
            QTest::addRow("%s language", theme) << dark << 1280 << "languagePicker" << "languageMenu";
            QTest::addRow("%s more", theme) << dark << 800 << "moreButton" << "moreMenu";
        }
    }
    void popupTextContrast() {
        QFETCH(bool, dark);
        QFETCH(int, width);
        QFETCH(QString, opener);
        QFETCH(QString, popup);
        showIn(dark, width, 1100);
        QObject* shown = open(opener, popup);
        QVERIFY2(shown, qPrintable(popup + " did not open"));
        QQuickItem* drawn = popupItem(shown);
        QVERIFY(drawn);
        const QImage image = grabScene(h->window);
        const QRect area = sceneRect(drawn);
        const QList<QColor> themed{h->theme->surface(), h->theme->secondaryContainer()};
        const auto fromTheme = [&](const QColor& colour) {
            for (const QColor& c : themed)
                if (colourDistance(colour.rgb(), c.rgb()) <= 6) return true;
            return false;
        };
        const QColor background = dominantColor(image, area);
        QVERIFY2(fromTheme(background), qPrintable(QStringLiteral("popup drawn in %1, the theme's surface is %2")
                                                       .arg(background.name(), h->theme->surface().name())));

        QList<QQuickItem*> texts;
        collectTexts(drawn, texts);
        int measured = 0;
        for (QQuickItem* text : texts) {
            const QRect rect = sceneRect(text);
            if (!area.contains(rect)) continue;  // scrolled out of the list's view
            const QColor behind = dominantColor(image, rect);
            const QString name = text->property("text").toString();
            QVERIFY2(fromTheme(behind), qPrintable(QStringLiteral("\"%1\" drawn on %2").arg(name, behind.name())));
            const QColor ink = over(text->property("color").value<QColor>(), behind);
            const double ratio = contrastRatio(ink, behind);
            QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("\"%1\": %2 on %3 is %4:1")
                                                  .arg(name, ink.name(), behind.name())
                                                  .arg(ratio, 0, 'f', 2)));
            ++measured;
        }
        QVERIFY2(measured >= 2, "too few entries to judge");
    }

    // The entries of a drop-down start where the reading starts: at the
    // left in English, at the right in Arabic.
    void entriesStartAtTheReadingEdge_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("list");
        for (const char* language : {"en", "ar"})
            for (const char* list : {"select_email", "select_typos"})
                QTest::addRow("%s %s", language, list) << language << list;
    }
    void entriesStartAtTheReadingEdge() {
        QFETCH(QString, language);
        QFETCH(QString, list);
        setLanguage(language.toStdString());
        showIn(false, 1280, 1100);
        QObject* shown = open(list, list);
        QVERIFY2(shown, qPrintable(list + " did not open"));
        const QImage image = grabScene(h->window);
        QList<QQuickItem*> entries;
        std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
            if (item->isVisible() && item->inherits("QQuickItemDelegate")) entries << item;
            for (QQuickItem* child : item->childItems()) collect(child);
        };
        collect(popupItem(shown));
        QVERIFY(entries.size() >= 2);
        const bool rightToLeft = language == QLatin1String("ar");
        for (QQuickItem* entry : entries) {
            // Inside the popup's border.
            const QRect rect = sceneRect(entry).adjusted(2, 0, -2, 0);
            const QRect ink = inkBounds(image, rect, dominantColor(image, rect));
            QVERIFY(!ink.isEmpty());
            const int startGap = rightToLeft ? rect.right() - ink.right() : ink.left() - rect.left();
            const int endGap = rightToLeft ? ink.left() - rect.left() : rect.right() - ink.right();
            QVERIFY2(startGap <= 24 && startGap < endGap,
                     qPrintable(QStringLiteral("\"%1\" is %2 px from the start edge, %3 px from the end")
                                    .arg(entry->property("modelData").toString()).arg(startGap).arg(endGap)));
        }
        setLanguage("en");
    }

    // At the default 1280 by 720 the language menu opens below its button
    // and shows a scroll bar for the languages past its edge; scrolling
    // brings the last of them fully into view.
    void languageMenuReachesEveryLanguage() {
        showIn(false, 1280, 720);
        QObject* menu = open(QStringLiteral("languagePicker"), QStringLiteral("languageMenu"));
        QVERIFY(menu);
        QQuickItem* button = h->item("languagePicker");
        const QRectF buttonRect = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
        QQuickItem* drawn = popupItem(menu);
        const QRectF menuRect = drawn->mapRectToScene(QRectF(0, 0, drawn->width(), drawn->height()));
        QVERIFY2(menuRect.top() >= buttonRect.bottom() - 0.5,
                 qPrintable(QStringLiteral("the menu starts at %1, over its button (%2..%3)")
                                .arg(menuRect.top()).arg(buttonRect.top()).arg(buttonRect.bottom())));
        QVERIFY(menuRect.bottom() <= h->window->height());

        // The menu lists the languages in this order.
        QQuickItem* last = findItem(drawn, "language_" + QString::fromStdString(std::string(SupportedLanguages.back().code)));
        QVERIFY(last);
        const auto fullyShown = [&](QQuickItem* entry) {
            return menuRect.contains(entry->mapRectToScene(QRectF(0, 0, entry->width(), entry->height())));
        };
        QVERIFY2(!fullyShown(last), "this test expects more languages than fit the window");

        // The list says there is more: a scroll bar is drawn on the menu.
        QQuickItem* bar = findItem(drawn, QStringLiteral("popupScrollBar"));
        QVERIFY(bar && bar->isVisible() && bar->opacity() > 0);
        const QImage image = grabScene(h->window);
        QVERIFY2(!inkBounds(image, sceneRect(bar), h->theme->surface(), 40).isEmpty(), "the scroll bar is not drawn");

        // The wheel reaches the last language.
        const QPoint over = menuRect.center().toPoint();
        QElapsedTimer clock;
        clock.start();
        for (int notch = 0; notch < 40 && !fullyShown(last); ++notch) {
            QWheelEvent wheel(over, h->window->mapToGlobal(over), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            // A flickable reads the pace of the wheel from the events' times.
            wheel.setTimestamp(1000 + clock.elapsed());
            QCoreApplication::sendEvent(h->window, &wheel);
            QTest::qWait(60);
        }
        QTRY_VERIFY2(fullyShown(last), "the last language cannot be scrolled into view");
    }

    // Opened in the last language of the list, the menu shows that
    // language's entry, highlighted, without scrolling.
    void languageMenuOpensAtTheCurrentLanguage() {
        const std::string code(SupportedLanguages.back().code);
        setLanguage(code);
        showIn(false, 1280, 720);
        QObject* menu = open(QStringLiteral("languagePicker"), QStringLiteral("languageMenu"));
        QVERIFY(menu);
        QQuickItem* drawn = popupItem(menu);
        const QRectF menuRect = drawn->mapRectToScene(QRectF(0, 0, drawn->width(), drawn->height()));
        QQuickItem* current = findItem(drawn, "language_" + QString::fromStdString(code));
        QVERIFY(current);
        QTRY_VERIFY2(menuRect.contains(current->mapRectToScene(QRectF(0, 0, current->width(), current->height()))),
                     "the current language is out of view");
        QVERIFY(current->property("highlighted").toBool());
        QMetaObject::invokeMethod(menu, "close");
        QTRY_VERIFY(!isOpen(menu));
        setLanguage("en");
    }

    // While a menu is open, a tooltip of another control of the header
    // never draws over it: the menu looks the same with the pointer
    // resting on that control.
    void otherTooltipsStayOffAnOpenMenu() {
        showIn(false, 1280, 720);
        QObject* menu = open(QStringLiteral("languagePicker"), QStringLiteral("languageMenu"));
        QVERIFY(menu);
        QQuickItem* drawn = popupItem(menu);
        QTest::qWait(400);  // the opening transition settles
        const QRect menuRect = sceneRect(drawn);
        const QImage before = grabScene(h->window).copy(menuRect);
        for (const char* name : {"startOverButton", "sampleButton"}) {
            QQuickItem* other = h->item(name);
            QVERIFY(other && other->isVisible());
            QTest::mouseMove(h->window, other->mapToScene(QPointF(other->width() / 2, other->height() / 2)).toPoint());
            QTest::qWait(900);  // longer than the tooltip's delay
            QVERIFY2(grabScene(h->window).copy(menuRect) == before, name);
        }
        QVERIFY(isOpen(menu));
        QMetaObject::invokeMethod(menu, "close");
        QTRY_VERIFY(!isOpen(menu));
    }

    // A button's tooltip shows while the pointer rests on it, and goes
    // when the button's menu opens, without coming back over the menu.
    void tooltipGivesWayToItsMenu_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("menu");
        QTest::newRow("more") << 800 << "moreButton" << "moreMenu";
        QTest::newRow("language") << 1280 << "languagePicker" << "languageMenu";
    }
    void tooltipGivesWayToItsMenu() {
        QFETCH(int, width);
        QFETCH(QString, button);
        QFETCH(QString, menu);
        showIn(false, width, 720);
        QQuickItem* control = h->item(button);
        QVERIFY(control && control->isVisible());
        const QPoint centre = control->mapToScene(QPointF(control->width() / 2, control->height() / 2)).toPoint();
        QTest::mouseMove(h->window, centre);
        auto* tip = QQmlProperty::read(control, QStringLiteral("ToolTip.toolTip"), qmlContext(control)).value<QObject*>();
        QVERIFY(tip);
        QTRY_VERIFY(tip->property("visible").toBool());

        QTest::mouseClick(h->window, Qt::LeftButton, {}, centre);
        QObject* opened = nullptr;
        QTRY_VERIFY(isOpen(opened = popupNamed(menu)));
        // Longer than the tooltip's delay: it must not come back either.
        QTest::qWait(900);
        QVERIFY2(!tip->property("visible").toBool(),
                 qPrintable(QStringLiteral("\"%1\" stays over the menu").arg(tip->property("text").toString())));
    }
};

QTEST_MAIN(PopupsTest)
#include "popups_qttest.moc"
