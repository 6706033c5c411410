#include "outputs/output_files.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "core/file_path.h"
#include "outputs/report.h"

namespace tarnwick {

namespace fs = std::filesystem;

void writeFileAtomically(const fs::path& path, const std::function<void(const TextSink&)>& produce) {
    fs::path temp = path;
    temp.replace_filename(pathFromUtf8("." + utf8FromPath(path.filename()) + ".part"));
    const auto failure = [&](const std::string& reason) {
        return WriteError("Could not write " + utf8FromPath(path) + ": " + reason + ".");
    };
    const auto removeTemp = [&] {
        std::error_code ignored;
        fs::remove(temp, ignored);
    };
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        // Nothing was created, so nothing is removed; the reason is read
        // before anything else can change errno.
        if (!f) throw failure(std::strerror(errno));
        // A failed write ends the producing at once, with its own reason.
        struct WriteFailed {
            int error;
        };
        try {
            produce([&f](std::string_view piece) {
                if (!f.write(piece.data(), static_cast<std::streamsize>(piece.size()))) throw WriteFailed{errno};
            });
            if (!f.flush()) throw WriteFailed{errno};
        } catch (const WriteFailed& e) {
            f.close();
            removeTemp();
            throw failure(std::strerror(e.error));
        } catch (...) {
            f.close();
            removeTemp();
            throw;
        }
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        removeTemp();
        throw failure(ec.message());
    }
}

std::vector<std::string> writeOutputs(const ToolSpec& spec, const RunOutcome& outcome, const std::string& dir) {
    std::error_code ec;
    const fs::path folder = pathFromUtf8(dir);
    fs::create_directories(folder, ec);
    if (ec) throw WriteError("Could not create the folder " + dir + ": " + ec.message() + ".");
    // One file at a time, each written as it is made.
    std::vector<std::string> written;
    const auto write = [&](const std::string& name, const std::function<void(const TextSink&)>& produce) {
        const fs::path path = folder / pathFromUtf8(name);
        writeFileAtomically(path, produce);
        written.push_back(utf8FromPath(path));
    };
    for (const auto& table : outcome.tables) {
        write(suggestedCsvName(spec.id, table.title), [&table](const TextSink& sink) { writeTableCsv(table, sink); });
    }
    write(kReportFileName, [&outcome](const TextSink& sink) { sink(buildReport(outcome)); });
    return written;
}

}  // namespace tarnwick
