#pragma once

#include <QObject>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

#include "core/controller.h"
#include "core/job_runner.h"

class QQmlEngine;
class QQuickView;

namespace tarnwick {

class PlatformServices;
class ControllerAdapter;
class TranslatorAdapter;
class Theme;
class SystemColorScheme;

inline constexpr char kRootQml[] = "qrc:/qt/qml/Tarnwick/Main.qml";

// Testing and screenshot hooks, read from the environment; this is the one
// list of them (the scripts and the README point here):
//   TARNWICK_LANGUAGE=ar        start in this language (not stored)
//   TARNWICK_THEME=dark|light   force a brightness instead of following the system
//   TARNWICK_WINDOW_SIZE=800x720
//   TARNWICK_LOAD_SAMPLE=1|run  load the sample (and run the tool) at start
//   TARNWICK_SHOW_ITEM=name     once drawn, focus the item of this object name
//                               (its pane scrolls to it) and open its popup,
//                               or press it when it is a button
// Read where they act:
//   TARNWICK_OPEN_LANGUAGE_MENU=1  the language picker opens once built (l10n/translator_adapter.h)
//   TARNWICK_UPDATE_ANSWER=1.0.2   the update check's answer, without the network (update/update_check.h)
//   TARNWICK_OPEN_UPDATE_DIALOG=1  the update dialog opens once its button shows (update/update_check.h)
struct StartOptions {
    std::optional<std::string> language;
    std::optional<bool> dark;
    std::optional<QSize> windowSize;
    bool loadSample = false;
    bool runSample = false;
    QString showItem;

    static StartOptions fromEnvironment();
};

// Everything the application keeps for the life of the process: the one
// controller, its job runner and the QML-facing singletons.
class Application : public QObject {
    Q_OBJECT
public:
    Application(QQmlEngine& engine, QQuickView& view, PlatformServices& services, StartOptions options,
                QObject* parent = nullptr);
    ~Application() override;

    // Start-up in order: restore the language (the store answers through the
    // event loop at the earliest), then the controller, then the root QML.
    // `started` runs once the root is loaded.
    void start(std::function<void()> started = {});

    ToolController& controller() { return *controller_; }
    static Application* instance();

private:
    void createController();
    void loadRoot();
    void runFromPage();
    void showItem();

    QQmlEngine& engine_;
    QQuickView& view_;
    PlatformServices& services_;
    StartOptions options_;
    std::unique_ptr<ThreadJobRunner> runner_;
    std::unique_ptr<ToolController> controller_;
    ControllerAdapter* controllerAdapter_ = nullptr;
    TranslatorAdapter* translatorAdapter_ = nullptr;
    Theme* theme_ = nullptr;
    SystemColorScheme* system_ = nullptr;
    int showTries_ = 0;
};

// Things done once per process before any QML is loaded: the Material
// style, the Public Sans files and the import path of our module.
void prepareQtSide(QQmlEngine& engine, const QStringList& fontFolders);

// The application font follows the language the adapter applies: each
// script gets the faces that draw it.
void fontFollowsLanguage(TranslatorAdapter& adapter);

}  // namespace tarnwick
