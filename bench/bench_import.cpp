// readTable and cleanContacts on a generated 200,000-row, ~20 MB contact list,
// with Python's csv module reading the same file in the same run as the yardstick.
// cleanContacts also runs on the 20-column form of the list.
//
//   build/bench/bench_import                         run the benchmarks
//   build/bench/bench_import --write-csv PATH [5|20] only write the generated file
//                                                    (of 5 columns, or 20)

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>

#include "cleaning/cleaning_tool.h"
#include "contact_list.h"
#include "import/intake.h"

namespace {

using namespace tarnwick;

// Each form is generated on its first request and kept for the process, so repeated calls cost
// nothing. Any count other than 20 gives the default list.
const std::string& csvText(std::size_t columns = 5) {
    if (columns == 20) {
        static const std::string wide = bench::makeContactList(200'000, 20);
        return wide;
    }
    static const std::string text = bench::makeContactList();
    return text;
}

std::string csvPath() {
    static const std::string path = [] {
        const auto p = std::filesystem::temp_directory_path() / "tarnwick-bench-200k.csv";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is handed out. The static initialiser writes it once per process.
        std::ofstream(p, std::ios::binary) << csvText();
        return p.string();
    }();
    return path;
}

void BM_ReadTable(benchmark::State& state) {
    const std::string& text = csvText();
    for (auto _ : state) {
        ParsedTable t = readTable(text, "contacts.csv", kChosenFileMaxBytes);
        benchmark::DoNotOptimize(t.cells.rows());
    }
    // Bytes over all iterations; the library divides by the measured time to print a throughput.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
// Reporter turns the reported time into seconds by dividing by 1000, so the millisecond unit here
// and below must stay as long as it does that.
BENCHMARK(BM_ReadTable)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Python's csv module reading the same file into lists; the time of the read
// alone, taken inside Python, so interpreter start-up is not counted.
void BM_PythonCsvModule(benchmark::State& state) {
    // Prints a single number, the elapsed seconds, which the loop below reads back. The csv module
    // wants newline='' so that line breaks inside quoted fields reach it unchanged.
    const std::string script =
        "import csv,io,time,sys\n"
        "t=time.perf_counter()\n"
        "f=open(sys.argv[1],newline='',encoding='utf-8')\n"
        "rows=list(csv.reader(f))\n"
        "print(time.perf_counter()-t)\n";
    const std::string scriptPath = (std::filesystem::temp_directory_path() / "tarnwick-bench-csv.py").string();
    std::ofstream(scriptPath) << script;
    const std::string command = "/usr/bin/python3 " + scriptPath + " " + csvPath();
    for (auto _ : state) {
        // Each iteration starts a new interpreter, so no parsed rows or warmed-up state carry over
        // from the one before.
        FILE* p = popen(command.c_str(), "r");
        double seconds = 0;
        // A missing interpreter or a script that prints no number marks the run as failed, and
        // Reporter leaves failed runs out of its comparison.
        if (p == nullptr || std::fscanf(p, "%lf", &seconds) != 1) state.SkipWithError("python3 failed");
        if (p) pclose(p);
        // With UseManualTime this value replaces the measured time of the iteration, which would
        // include starting Python.
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * csvText().size()));
}
BENCHMARK(BM_PythonCsvModule)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The argument is the number of columns, 5 or 20.
void BM_CleanContacts(benchmark::State& state) {
    const std::string& text = csvText(static_cast<std::size_t>(state.range(0)));
    // Parsed once before the loop, so the timing covers the cleaning alone; all iterations read
    // the same const table.
    const InputMap inputs{
        {"list", std::make_shared<const ParsedTable>(readTable(text, "contacts.csv", kChosenFileMaxBytes))}};
    const OptionValues values{{"email", "emailaddress"}, {"name", "fullname"}, {"typos", "Fix them"},
                              {"roles", "Flag them"}};
    for (auto _ : state) {
        RunOutcome o = cleaningTool().run(inputs, values);
        benchmark::DoNotOptimize(o.tables.size());
    }
    state.counters["rows"] = static_cast<double>(inputs.at("list")->rowCount());
}
BENCHMARK(BM_CleanContacts)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Prints the comparisons the targets are stated in, after the usual table.
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs) {
            // Aggregates such as mean or median are passed over. With repetitions, the last one
            // overwrites the earlier ones under the same key.
            if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
                const std::string args = r.run_name.args.empty() ? "" : "/" + r.run_name.args;
                // The key is the function name plus its argument, as in "BM_CleanContacts/20",
                // because the full run name also carries settings such as the minimum time.
                seconds[r.run_name.function_name + args] = r.GetAdjustedRealTime() / 1e3;  // ms -> s
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double mb = static_cast<double>(csvText().size()) / 1e6;
        // A benchmark that a filter left out has no entry, and operator[] then yields 0, which the
        // checks below use to skip its line.
        const double ours = seconds["BM_ReadTable"], python = seconds["BM_PythonCsvModule"];
        std::printf("\nfile: %.1f MB, %zu data rows\n", mb, std::size_t{200'000});
        // For example, 20 MB in 0.05 s prints 50.0 ms and 400 MB/s; with Python at 0.4 s the
        // factor is 0.4 / 0.05 = 8.0.
        if (ours > 0) std::printf("readTable: %.1f ms, %.0f MB/s\n", ours * 1e3, mb / ours);
        if (ours > 0 && python > 0) std::printf("Python csv module: %.1f ms; readTable is %.1fx faster\n", python * 1e3, python / ours);
        for (const char* columns : {"5", "20"}) {
            const auto it = seconds.find(std::string("BM_CleanContacts/") + columns);
            if (it != seconds.end())
                std::printf("cleanContacts: %.1f ms for 200000 rows of %s columns\n", it->second * 1e3, columns);
        }
    }
    std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
    // Handled before the benchmark library sees the arguments, so writing the file runs no
    // benchmark.
    if ((argc == 3 || argc == 4) && std::string(argv[1]) == "--write-csv") {
        const std::string columnsArg = argc == 4 ? argv[3] : "5";
        if (columnsArg != "5" && columnsArg != "20") {
            std::fprintf(stderr, "bench_import: --write-csv PATH [5|20]\n");
            return 2;
        }
        const std::size_t columns = columnsArg == "20" ? 20 : 5;
        std::ofstream(argv[2], std::ios::binary) << csvText(columns);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
