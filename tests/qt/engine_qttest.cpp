// The engine as a host drives it: load data/app.so, start its interface,
// route plug-in channels and report the first frame exactly once.
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QWindow>

#include <fstream>

#include <map>
#include <string>

#include "settings_store_plugin.h"
#include "tarnwick_engine.h"

namespace {

TwProject projectFor(const char* library) {
    TwProject project{};
    project.assetsPath = "";
    project.appLibraryPath = library;
    return project;
}

struct Channels {
    std::map<std::string, std::string> store;  // what the fake settings store holds
    int reads = 0;
};

void fakeSettings(const char* method, const char* argument, TwMethodResult* result, void* user) {
    auto* channels = static_cast<Channels*>(user);
    if (std::string(method) == "read") {
        ++channels->reads;
        auto found = channels->store.find(argument);
        if (found == channels->store.end())
            TwMethodResultError(result, "absent");
        else
            TwMethodResultSuccess(result, found->second.c_str());
        return;
    }
    TwMethodResultSuccess(result, "");
}

void countFrame(void* user) { ++*static_cast<int*>(user); }

}  // namespace

class EngineTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // A QML error is a failure here, not noise.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/|Error|error")));
    }

    void startsTheAppAndReportsTheFirstFrameOnce() {
        TwProject project = projectFor(TARNWICK_APP_LIBRARY);
        TwEngine* engine = TwEngineCreate(&project);
        QVERIFY(engine);
        TwViewController* controller = TwViewControllerCreate(1280, 720, engine);
        QVERIFY(controller);
        QCOMPARE(TwViewControllerGetEngine(controller), engine);
        QVERIFY(TwViewGetNativeWindow(controller) != nullptr);

        // Registered after the view exists, as the host does: the app must
        // not have asked the store yet.
        Channels channels;
        channels.store["qx.lang.v1"] = "de";
        TwPluginRegistrar* registrar = TwEngineGetRegistrarForPlugin(engine, "SettingsStorePlugin");
        QCOMPARE(TwEngineGetRegistrarForPlugin(engine, "SettingsStorePlugin"), registrar);
        TwRegistrarSetMethodHandler(registrar, "tarnwick/settings_store", &fakeSettings, &channels);

        int frames = 0;
        auto show = [](void* user) {
            auto* state = static_cast<std::pair<int*, TwViewController*>*>(user);
            countFrame(state->first);
            TwViewControllerShowWindow(state->second);
        };
        std::pair<int*, TwViewController*> state{&frames, controller};
        TwEngineSetNextFrameCallback(engine, show, &state);
        TwViewControllerForceRedraw(controller);

        QTRY_COMPARE(frames, 1);
        QCOMPARE(channels.reads, 1);
        QWindow* window = QGuiApplication::topLevelWindows().value(0);
        QVERIFY(window);
        QCOMPARE(window->title(), QStringLiteral("Tarnwick"));
        QCOMPARE(window->size(), QSize(1280, 720));
        QTRY_VERIFY(window->isVisible());
        auto* view = qobject_cast<QQuickView*>(window);
        QVERIFY(view && view->rootObject());
        QCOMPARE(view->rootObject()->objectName(), QStringLiteral("root"));
        // The stored language was in effect when the root was built.
        QCOMPARE(QLocale().name().left(2), QStringLiteral("de"));

        // Later frames do not call it again.
        view->update();
        QTest::qWait(300);
        QCOMPARE(frames, 1);

        TwViewControllerDestroy(controller);
    }

    // The host's order with the real settings plug-in: a language stored in
    // the per-user file is in effect when the first frame is ready.
    void restoresTheStoredLanguageThroughTheRealStore() {
        QTemporaryDir config;
        QVERIFY(QDir().mkpath(config.filePath("tarnwick")));
        std::ofstream(config.filePath("tarnwick/settings.json").toStdString()) << R"({"qx.lang.v1": "ar"})";
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());

        TwProject project = projectFor(TARNWICK_APP_LIBRARY);
        TwEngine* engine = TwEngineCreate(&project);
        QVERIFY(engine);
        TwViewController* controller = TwViewControllerCreate(1280, 720, engine);
        QVERIFY(controller);
        SettingsStorePluginRegisterWithRegistrar(TwEngineGetRegistrarForPlugin(engine, kSettingsStorePluginName));
        int frames = 0;
        TwEngineSetNextFrameCallback(engine, &countFrame, &frames);
        TwViewControllerForceRedraw(controller);
        QTRY_COMPARE(frames, 1);
        QCOMPARE(QLocale().language(), QLocale::Arabic);
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::RightToLeft);
        TwViewControllerDestroy(controller);
    }

    void aMissingLibraryFailsCleanly() {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot load")));
        TwProject project = projectFor("/nonexistent/app.so");
        TwEngine* engine = TwEngineCreate(&project);
        QVERIFY(engine);
        QVERIFY(TwViewControllerCreate(100, 100, engine) == nullptr);
    }
};

QTEST_MAIN(EngineTest)
#include "engine_qttest.moc"
