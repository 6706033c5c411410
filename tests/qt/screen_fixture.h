// What the form, results and export tests share: platform services whose
// dialogs answer as the test says, a job runner that finishes jobs only when
// told, and a small stand-in for start-up that puts one QML screen of the
// module in a window around a controller of the test's own.
#pragma once

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/controller.h"
#include "screens/controller_adapter.h"
#include "core/job_runner.h"
#include "core/platform_services.h"
#include "shell/startup.h"
#include "import/intake.h"
#include "l10n/translator.h"
#include "l10n/translator_adapter.h"
#include "screens/theme.h"
#include "fake_services.h"
#include "quick_items.h"

namespace tarnwick {

// A file as the open dialog hands it over. Its reported length and its
// contents are set apart, so a size limit can be tested without writing
// 20 MB, and every read is counted.
class ScriptedFile final : public PickedFile {
public:
    ScriptedFile(std::string name, std::optional<std::uint64_t> length, std::string bytes)
        : name_(std::move(name)), length_(length), bytes_(std::move(bytes)) {}

    std::string name() const override { return name_; }
    std::optional<std::uint64_t> length() const override { return length_; }
    std::string readBytes() const override {
        ++*reads;
        return bytes_;
    }

    std::shared_ptr<int> reads = std::make_shared<int>(0);

private:
    std::string name_;
    std::optional<std::uint64_t> length_;
    std::string bytes_;
};

class ScriptedServices final : public PlatformServices {
public:
    // The open dialog answers with the next file here; none left is a cancel.
    std::deque<std::unique_ptr<PickedFile>> picks;
    std::vector<std::vector<std::string>> pickCalls;

    // Every call of the save dialog, answered later by answerSave.
    struct Save {
        std::string suggestedName;
        std::string bytes;
        SaveDone done;
    };
    std::vector<Save> saves;

    enum class Answer { written, cancelled, failed, failedWithPath };
    // Closes the oldest open save dialog as the user or the disk decided.
    void answerSave(Answer answer) {
        QVERIFY2(pendingSave_ < saves.size(), "no save dialog is open");
        SaveDone done = std::move(saves[pendingSave_++].done);
        const std::string path = "/home/user/Documents/" + saves[pendingSave_ - 1].suggestedName;
        const auto failure = std::make_exception_ptr(std::runtime_error("No space left on device"));
        switch (answer) {
        case Answer::written: done(path, nullptr); break;
        case Answer::cancelled: done(std::nullopt, nullptr); break;
        case Answer::failed: done(std::nullopt, failure); break;
        // A service that names the file it could not finish.
        case Answer::failedWithPath: done(path, failure); break;
        }
    }

    std::size_t answered() const { return pendingSave_; }
    void forgetSaves() {
        saves.clear();
        pendingSave_ = 0;
    }

    std::map<std::string, std::string> assets;
    std::map<std::string, std::string> stored;

    void pickFileToOpen(const std::vector<std::string>& extensions, PickDone done) override {
        pickCalls.push_back(extensions);
        if (picks.empty()) {
            done(nullptr);
            return;
        }
        std::unique_ptr<PickedFile> file = std::move(picks.front());
        picks.pop_front();
        done(std::move(file));
    }
    void saveFileAs(const std::string& suggestedName, std::string bytes, SaveDone done) override {
        saves.push_back({suggestedName, std::move(bytes), std::move(done)});
    }
    void openExternal(const std::string&) override {}
    std::unique_ptr<SettingsStore> settingsStore() override { return std::make_unique<MapSettingsStore>(stored); }
    void fetchText(const std::string&, FetchDone done) override { done(std::nullopt); }
    void loadAssetText(const std::string& path, AssetDone done) override {
        auto found = assets.find(path);
        done(found == assets.end() ? std::nullopt : std::optional<std::string>(found->second));
    }
    std::vector<std::string> preferredLocales() override { return {"en"}; }

private:
    std::size_t pendingSave_ = 0;
};

// Jobs wait until the test lets them finish, so the busy state can be seen.
// With `hold` off they finish within start().
class HeldJobRunner final : public JobRunner {
public:
    bool hold = false;

    void start(Task work, Task done) override {
        if (!hold) {
            work();
            done();
            return;
        }
        held_.push_back({std::move(work), std::move(done)});
    }
    std::size_t waiting() const { return held_.size(); }
    void finishAll() {
        auto jobs = std::move(held_);
        held_.clear();
        for (auto& [work, done] : jobs) {
            work();
            done();
        }
    }

private:
    std::vector<std::pair<Task, Task>> held_;
};

// A tool whose run hands back whatever outcome the test put in `next`, so a
// screen can be shown any shape of result. Its id names the export files.
struct FixedTool {
    std::shared_ptr<RunOutcome> next = std::make_shared<RunOutcome>();

    ToolSpec spec() const {
        ToolSpec spec;
        spec.id = "tarnwick";
        spec.title = "Tarnwick";
        spec.runLabel = "Clean list";
        spec.resultsLabel = "Results";
        spec.icon = "mark_email_read";
        spec.inputs.push_back({"list", "Contact list", "CSV or XLSX with an email column", "email\na@b.io\n", false});
        spec.run = [next = next](const InputMap&, const OptionValues&) { return *next; };
        return spec;
    }
};

inline ResultTable makeTable(std::string title, std::vector<std::string> headers,
                             const std::vector<std::vector<std::string>>& rows,
                             std::optional<std::vector<Severity>> severities = std::nullopt) {
    ResultTable table{std::move(title), std::move(headers), TextGrid(0), std::move(severities)};
    table.rows = TextGrid(table.headers.size());
    for (const auto& row : rows)
        for (const auto& cell : row) table.rows.append(cell);
    return table;
}

// `count` clean rows: user1@example.com ... with names Person 1 ...
inline ResultTable cleanList(std::size_t count) {
    std::vector<std::vector<std::string>> rows;
    for (std::size_t i = 1; i <= count; ++i)
        rows.push_back({"user" + std::to_string(i) + "@example.com", "Person " + std::to_string(i), "example.com", ""});
    return makeTable("Clean list", {"Email", "Name", "Domain", "Note"}, rows);
}

// The singletons the screens use, set up as start-up would, around a
// controller for `spec`; then `screen` (a QML type of the module) in a
// window of the given size.
class ScreenHarness {
public:
    ScreenHarness(ToolSpec spec, ScriptedServices& services) : services_(services) {
        setPlatformServices(&services_);
        translator().setServices(&services_);
        controller = std::make_unique<ToolController>(std::move(spec), runner, readOwnedTable);
        adapter = new ControllerAdapter(*controller);
        translatorAdapter = new TranslatorAdapter(translator(), &engine);
        fontFollowsLanguage(*translatorAdapter);
        theme = new Theme(nullptr);
        theme->setForcedDark(false);
        prepareQtSide(engine, {});
    }
    ~ScreenHarness() {
        delete window;
        delete adapter;
        delete translatorAdapter;
        delete theme;
        translator().setServices(nullptr);
        if (platformServices() == &services_) setPlatformServices(nullptr);
    }

    // Loads `screen` into a window of this size; the item fills the window.
    // Texts are looked up when the screen is built, so a test that changes
    // the language shows the screen again.
    QQuickItem* show(const QString& screen, int width, int height) {
        QQmlComponent component(&engine);
        component.setData(QStringLiteral("import QtQuick\nimport Tarnwick\n%1 { anchors.fill: parent }\n")
                              .arg(screen)
                              .toUtf8(),
                          QUrl(QStringLiteral("qrc:/screen_test/Host.qml")));
        if (component.isError()) qWarning() << component.errors();
        delete window;  // a screen shown before goes first
        window = new QQuickWindow;
        window->resize(width, height);
        root = qobject_cast<QQuickItem*>(component.beginCreate(engine.rootContext()));
        if (!root) return nullptr;
        root->setParent(window->contentItem());
        root->setParentItem(window->contentItem());
        component.completeCreate();
        window->show();
        if (!QTest::qWaitForWindowExposed(window)) return nullptr;
        window->requestActivate();
        if (!QTest::qWaitForWindowActive(window)) return nullptr;
        return root;
    }

    void resize(int width, int height) {
        window->resize(width, height);
        QTRY_COMPARE(root->width(), qreal(width));
    }

    QQuickItem* item(const QString& name) const { return findItem(window ? window->contentItem() : nullptr, name); }

    HeldJobRunner runner;
    std::unique_ptr<ToolController> controller;
    QQmlEngine engine;
    ControllerAdapter* adapter = nullptr;
    TranslatorAdapter* translatorAdapter = nullptr;
    Theme* theme = nullptr;
    QQuickWindow* window = nullptr;
    QQuickItem* root = nullptr;

private:
    ScriptedServices& services_;
};

}  // namespace tarnwick

Q_DECLARE_METATYPE(tarnwick::ScriptedServices::Answer)
