// The metric tiles in a script whose ink reaches far above and below its line
// (Nastaliq most of all, Arabic, Devanagari and Bengali too), judged from the
// drawn pixels: nothing touches a tile's border and the caption keeps clear
// of the figure. One process per language (TARNWICK_TEST_LANGUAGE), since the
// style takes the application's fonts once, when the first control loads, as
// it does when the application starts in that language.
#include <QFile>
#include <QTest>
#include <QtMath>

#include "rendering.h"
#include "screen_fixture.h"
#include "screens/fonts.h"

using namespace tarnwick;

namespace {

RunOutcome withAllMetrics() {
    RunOutcome o;
    o.metrics = {{"Rows", "12", Tone::neutral},
                 {"Clean, unique", "6", Tone::good},
                 {"Removed", "3", Tone::warn},
                 {"Typos fixed", "1", Tone::neutral},
                 {"List health", "50%", Tone::warn}};
    o.summary = "A summary.";
    o.tables.push_back(makeTable("Clean list", {"Email"}, {{"a@example.com"}}));
    return o;
}

}  // namespace

class ScriptFitTest : public QObject {
    Q_OBJECT

    ScriptedServices services;
    FixedTool tool;
    std::unique_ptr<ScreenHarness> h;
    QString language = qEnvironmentVariable("TARNWICK_TEST_LANGUAGE", QStringLiteral("ur"));

    QList<QQuickItem*> shownTiles() {
        QList<QQuickItem*> tiles;
        for (QQuickItem* tile : findItems(h->window->contentItem(), QStringLiteral("metricTile")))
            if (tile->isVisible() && tile->width() > 0) tiles << tile;
        return tiles;
    }

private slots:
    void initTestCase() {
        *tool.next = withAllMetrics();
        h = std::make_unique<ScreenHarness>(tool.spec(), services);
        QVERIFY(loadPublicSans({QStringLiteral(TARNWICK_FONT_DIR)}));
        // The captions a user of the language reads, from its real file.
        QFile file(QStringLiteral(TARNWICK_L10N_DIR "/%1.json").arg(language));
        if (language != QLatin1String("en")) {
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
            services.assets[translationAssetPath(language.toStdString())] = file.readAll().toStdString();
        }
        bool done = false;
        translator().applyLanguage(language.toStdString(), [&] { done = true; });
        QTRY_VERIFY(done);
        QVERIFY(h->show(QStringLiteral("Main"), 1280, 720));
    }
    void cleanupTestCase() { h.reset(); }

    void captionsStayInsideTheirTiles_data() {
        QTest::addColumn<int>("width");
        for (int width : {1280, 1000}) QTest::addRow("%d", width) << width;
    }
    void captionsStayInsideTheirTiles() {
        QFETCH(int, width);
        h->resize(width, 720);
        h->controller->loadSample();
        QMetaObject::invokeMethod(h->item("toolPage"), "runTool");
        QTRY_VERIFY(h->controller->outcome());
        QTRY_COMPARE(shownTiles().size(), 5);
        QTest::qWait(200);  // laid out and drawn
        const QImage image = grabScene(h->window);
        const QList<QQuickItem*> tiles = shownTiles();
        for (QQuickItem* tile : tiles) {
            const QString what = QStringLiteral("%1 at %2 px, tile \"%3\"")
                                     .arg(language).arg(width).arg(tile->property("label").toString());
            const QRect rect = sceneRect(tile);
            QVERIFY2(image.rect().contains(rect), qPrintable(what + ": not in the window"));
            QCOMPARE(tile->height(), tiles.first()->height());  // one height for every tile
            // A strip three pixels deep inside the border on each side, clear
            // of the rounded corners' arcs, must hold no ink.
            const int r = qCeil(tile->property("radius").toReal()) + 1;
            const QRect inner = rect.adjusted(2, 2, -2, -2);
            const QColor background = dominantColor(image, inner);
            const QRect strips[] = {
                QRect(rect.left() + r, inner.top(), rect.width() - 2 * r, 3),
                QRect(rect.left() + r, inner.bottom() - 2, rect.width() - 2 * r, 3),
                QRect(inner.left(), rect.top() + r, 3, rect.height() - 2 * r),
                QRect(inner.right() - 2, rect.top() + r, 3, rect.height() - 2 * r),
            };
            for (const QRect& strip : strips) {
                const QRect touching = inkBounds(image, strip, background);
                QVERIFY2(touching.isEmpty(),
                         qPrintable(QStringLiteral("%1: ink at %2,%3..%4,%5 next to the border of %6,%7..%8,%9")
                                        .arg(what).arg(touching.left()).arg(touching.top()).arg(touching.right())
                                        .arg(touching.bottom()).arg(rect.left()).arg(rect.top()).arg(rect.right())
                                        .arg(rect.bottom())));
            }
            const QRect ink = inkBounds(image, inner.adjusted(3, 3, -3, -3), background);
            QVERIFY2(!ink.isEmpty(), qPrintable(what + ": nothing drawn"));
            // The last run of inked rows is the figure. Were the caption's ink
            // to run into it, the run would be taller than the digits.
            QQuickItem* value = nullptr;
            for (QQuickItem* item : findItems(tile, QStringLiteral("metricValue"))) value = item;
            QVERIFY(value);
            int figureTop = ink.bottom();
            while (figureTop > ink.top() &&
                   !inkBounds(image, QRect(inner.left(), figureTop - 1, inner.width(), 1), background).isEmpty())
                --figureTop;
            const int digits = value->property("font").value<QFont>().pixelSize();
            QVERIFY2(ink.bottom() - figureTop + 1 <= digits,
                     qPrintable(QStringLiteral("%1: the figure's ink runs from %2 to %3, more than %4 pixels")
                                    .arg(what).arg(figureTop).arg(ink.bottom()).arg(digits)));
        }
        if (qEnvironmentVariableIsSet("TARNWICK_TEST_SHOTS"))
            image.save(QStringLiteral("%1/script-fit-%2-%3.png")
                           .arg(qEnvironmentVariable("TARNWICK_TEST_SHOTS"), language).arg(width));
        h->controller->startOver();
    }
};

QTEST_MAIN(ScriptFitTest)
#include "script_fit_qttest.moc"
