// The window with a 200,000-row list, driven the way a user drives it:
// load, clean, switch tables, type a search character, scroll to the end.
// Each step is timed from the call to the next frame drawn (a grab, whose
// own cost on an idle window is measured and taken off), beside the same
// load and clean without a window, as the command line does them. Prints
// one line per step and the peak memory. Run under the offscreen platform
// and the software renderer, as the screen tests are.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "cleaning/cleaning_tool.h"
#include "contact_list.h"
#include "screen_fixture.h"

using namespace tarnwick;

namespace {

double msSince(const QElapsedTimer& clock) { return clock.nsecsElapsed() / 1e6; }

long peakKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    QGuiApplication app(argc, argv);
    const std::size_t rows = argc > 1 ? std::stoul(argv[1]) : 200'000;
    const std::string csv = bench::makeContactList(rows);

    // Without a window: intake and the run, as the command line does them.
    double cliLoad = 0, cliClean = 0;
    {
        HeldJobRunner runner;  // not held: every job runs inline
        ToolController controller(cleaningTool(), runner, readOwnedTable);
        QElapsedTimer clock;
        clock.start();
        controller.loadFile(controller.spec().inputs.front().id, csv, "contacts.csv");
        cliLoad = msSince(clock);
        clock.restart();
        controller.run();
        cliClean = msSince(clock);
    }

    // The peak from here on is the window's: the list itself, the loaded
    // table, the outcome and everything the screens hold.
    const long peakWithoutWindow = peakKilobytes();
    std::ofstream("/proc/self/clear_refs") << "5";

    ScriptedServices services;
    ScreenHarness h(cleaningTool(), services);
    QQuickItem* page = h.show(QStringLiteral("ToolPage"), 1280, 720);
    if (!page) return 1;
    QTest::qWait(200);
    std::vector<double> grabs;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer clock;
        clock.start();
        h.window->grabWindow();
        grabs.push_back(msSince(clock));
    }
    const double frame = median(grabs);

    // The time from `act` until `ready` holds and a frame is drawn, less
    // the cost of the grab itself.
    const auto timed = [&](const std::function<void()>& act, const std::function<bool()>& ready) {
        QElapsedTimer clock;
        clock.start();
        act();
        while (!ready()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Timers the change started at once (a relayout) run before the frame.
        QCoreApplication::processEvents();
        h.window->grabWindow();
        return std::max(0.0, msSince(clock) - frame);
    };
    const auto shown = [&](const char* name) {
        QQuickItem* item = h.item(QString::fromLatin1(name));
        return item && item->isVisible();
    };

    const std::string inputId = h.controller->spec().inputs.front().id;
    const double load = timed([&] { h.controller->loadFile(inputId, csv, "contacts.csv"); },
                              [&] { return shown("loadedLine"); });
    const double clean = timed([&] { h.controller->run(); }, [&] { return shown("dataTableFrame"); });
    std::vector<double> switches;
    // TARNWICK_BENCH_SWITCHES=N switches N times, for a profiler.
    const int switchCount = std::max(4, qEnvironmentVariableIntValue("TARNWICK_BENCH_SWITCHES"));
    for (int n = 0; n < switchCount; ++n) {
        const std::size_t i = n % 2 == 0 ? 1 : 0;
        switches.push_back(timed([&] { h.controller->selectTable(i); },
                                 [&] { return h.controller->selectedTable() == i; }));
    }

    QQuickItem* search = h.item(QStringLiteral("searchField"));
    if (!search) return 1;
    search->forceActiveFocus();
    std::vector<double> keys;
    std::string typed;
    for (char c : std::string("ana.")) {
        typed += c;
        keys.push_back(timed([&] { QTest::keyClick(h.window, c); },
                             [&] { return h.controller->searchText() == typed; }));
    }
    // Back to the whole clean list, then to its last shown row.
    search->setProperty("text", QString());
    h.controller->setSearch("");
    QQuickItem* table = h.item(QStringLiteral("dataTable"));
    double scroll = -1;
    if (table) {
        scroll = timed([&] {
            const double end = table->property("contentHeight").toReal() - table->height();
            table->setProperty("contentY", std::max(0.0, end));
        }, [] { return true; });
    }

    // The models' share: the controller's change and every model's refresh,
    // without layout or drawing.
    std::vector<double> modelOnly;
    for (const char* text : {"a", "an", "ana", ""}) {
        QElapsedTimer clock;
        clock.start();
        h.controller->setSearch(text);
        modelOnly.push_back(msSince(clock));
    }

    std::printf("rows %zu\n", rows);
    std::printf("search, models alone: median %.0f ms\n", median(modelOnly));
    std::printf("without a window: load %.0f ms, clean %.0f ms\n", cliLoad, cliClean);
    std::printf("window: load %.0f ms (+%.0f), clean %.0f ms (+%.0f)\n", load, load - cliLoad, clean,
                clean - cliClean);
    std::printf("table switch: median %.0f ms, slowest %.0f ms\n", median(switches),
                *std::max_element(switches.begin(), switches.end()));
    std::printf("search keystroke: median %.0f ms, slowest %.0f ms\n", median(keys),
                *std::max_element(keys.begin(), keys.end()));
    std::printf("scroll to the end: %.0f ms\n", scroll);
    std::printf("frame grab (taken off each step): %.1f ms\n", frame);
    std::printf("peak memory: without a window %ld MB, with it %ld MB\n", peakWithoutWindow / 1024,
                peakKilobytes() / 1024);
    return 0;
}
