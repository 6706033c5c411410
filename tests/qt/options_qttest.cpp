// Option fields of kinds the cleaning tool does not use, on a tool of the
// test's own: a typed number, and choices shown translated but stored as
// written; a help line only where the option has help.
#include <QRegularExpression>
#include <QTest>

#include "screen_fixture.h"

using namespace tarnwick;

namespace {

ToolSpec toolWithOptions() {
    ToolSpec spec;
    spec.id = "tarnwick";
    spec.title = "Tarnwick";
    spec.runLabel = "Clean list";
    spec.inputs.push_back({"list", "Contact list", "CSV or XLSX with an email column", "email\na@b.io\n", false});
    spec.options.push_back({"limit", "Row limit", "Rows beyond this are ignored", "100", "", OptionKind::number, {}, {}, false});
    spec.options.push_back({"mode", "Mode", "", "", "", OptionKind::choice, {}, {"Fast", "Careful"}, false});
    spec.run = [](const InputMap&, const OptionValues&) { return RunOutcome{}; };
    return spec;
}

}  // namespace

class OptionsTest : public QObject {
    Q_OBJECT

    ScriptedServices services;
    std::unique_ptr<ScreenHarness> h;

    QQuickItem* field() { return h->item("text_limit"); }
    void type(const char* text) {
        for (const char* c = text; *c; ++c) QTest::keyClick(h->window, *c);
    }

private slots:
    void initTestCase() {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/|ReferenceError|TypeError")));
        h = std::make_unique<ScreenHarness>(toolWithOptions(), services);
        QVERIFY(h->show(QStringLiteral("InputForm"), 440, 1200));
    }
    void cleanupTestCase() { h.reset(); }

    void helpLineOnlyWithHelp() {
        QQuickItem* limitHelp = findItem(h->item("option_limit"), QStringLiteral("helpLine"));
        QQuickItem* modeHelp = findItem(h->item("option_mode"), QStringLiteral("helpLine"));
        QVERIFY(limitHelp && limitHelp->isVisible());
        QCOMPARE(limitHelp->property("text").toString(), QStringLiteral("Rows beyond this are ignored"));
        QVERIFY(modeHelp && !modeHelp->isVisible());
        // A choice without a default starts at its first choice.
        QCOMPARE(h->item("select_mode")->property("displayText").toString(), QStringLiteral("Fast"));
        QCOMPARE(h->controller->value("mode"), std::string("Fast"));
    }

    void numberFieldStoresTheTrimmedText() {
        QCOMPARE(field()->property("text").toString(), QStringLiteral("100"));
        field()->forceActiveFocus(Qt::TabFocusReason);
        QMetaObject::invokeMethod(field(), "selectAll");
        type(" 2x5.5 ");  // the letter is not taken
        QCOMPARE(field()->property("text").toString(), QStringLiteral(" 25.5 "));
        QCOMPARE(h->controller->value("limit"), std::string("25.5"));

        // A value set elsewhere does not overwrite what is being typed...
        h->controller->setOption("limit", "7");
        QTest::qWait(20);
        QCOMPARE(field()->property("text").toString(), QStringLiteral(" 25.5 "));
        // ...but a newly loaded input makes the field take the value again.
        h->controller->loadFile("list", "email\nzoe@example.com\n", "a.csv");
        QTRY_COMPARE(field() ? field()->property("text").toString() : QString(), QStringLiteral("7"));
        QCOMPARE(h->controller->value("limit"), std::string("7"));
    }

    // Last: it changes the language and builds the form again.
    void choicesShownTranslatedStoredAsWritten() {
        services.assets[translationAssetPath("de")] = R"({"Fast": "Schnell", "Careful": "Sorgf\u00e4ltig"})";
        bool switched = false;
        translator().applyLanguage("de", [&] { switched = true; });
        QTRY_VERIFY(switched);
        QVERIFY(h->show(QStringLiteral("InputForm"), 440, 1200));
        QQuickItem* mode = h->item("select_mode");
        QVERIFY(mode);
        QString second;
        QMetaObject::invokeMethod(mode, "textAt", Q_RETURN_ARG(QString, second), Q_ARG(int, 1));
        QCOMPARE(second, QStringLiteral("Sorgf\u00e4ltig"));
        QMetaObject::invokeMethod(mode, "activated", Q_ARG(int, 1));
        QCOMPARE(h->controller->value("mode"), std::string("Careful"));
        QTRY_COMPARE(mode->property("displayText").toString(), QStringLiteral("Sorgf\u00e4ltig"));

        switched = false;
        translator().applyLanguage("en", [&] { switched = true; });
        QTRY_VERIFY(switched);
    }
};

QTEST_MAIN(OptionsTest)
#include "options_qttest.moc"
