#include "outputs/output_files.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#ifdef _WIN32
#include <cwchar>
#else
#include <unistd.h>
#endif

#include "core/file_path.h"
#include "outputs/report.h"

namespace tarnwick {

namespace fs = std::filesystem;

namespace {

// The temporary files being written, in fixed slots a signal handler can
// read without allocating. A path too long for a slot is still removed by
// the normal unwinding; only an interrupt could leave it.
constexpr std::size_t kSlots = 16;
constexpr std::size_t kSlotLength = 4096;
struct PartialSlot {
    std::array<fs::path::value_type, kSlotLength> path{};
    std::atomic<bool> used{false};
};
std::array<PartialSlot, kSlots> gPartial;

int holdPartial(const fs::path& temp) {
    const auto& native = temp.native();
    if (native.size() >= kSlotLength) return -1;
    for (std::size_t i = 0; i < kSlots; ++i) {
        if (gPartial[i].used.load()) continue;
        std::copy(native.begin(), native.end(), gPartial[i].path.begin());
        gPartial[i].path[native.size()] = 0;
        gPartial[i].used.store(true);
        return static_cast<int>(i);
    }
    return -1;
}

void releasePartial(int slot) {
    if (slot >= 0) gPartial[static_cast<std::size_t>(slot)].used.store(false);
}

// One file on its way: written in full under a hidden name beside its
// final one, then renamed.
struct Part {
    fs::path path;  // where it goes (a link's target, for a link)
    fs::path temp;
    int slot = -1;
};

void discard(Part& part) {
    std::error_code ignored;
    fs::remove(part.temp, ignored);
    releasePartial(part.slot);
    part.slot = -1;
}

WriteError failure(const fs::path& path, const std::string& reason) {
    return WriteError("Could not write " + utf8FromPath(path) + ": " + reason + ".");
}

// The file a name stands for: a symbolic link is followed to what it names,
// so the link stays a link and the file it points at is replaced.
fs::path fileBehind(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(path, ec))) return path;
    const fs::path target = fs::canonical(path, ec);
    if (ec) throw failure(path, "it is a link to a file that does not exist");
    return target;
}

Part writePart(const fs::path& name, const std::function<void(const TextSink&)>& produce) {
    Part part;
    part.path = fileBehind(name);
    part.temp = part.path;
    part.temp.replace_filename(pathFromUtf8("." + utf8FromPath(part.path.filename()) + ".part"));
    std::ofstream f(part.temp, std::ios::binary | std::ios::trunc);
    // Nothing was created, so nothing is removed; the reason is read before
    // anything else can change errno.
    if (!f) throw failure(name, std::strerror(errno));
    part.slot = holdPartial(part.temp);
    // A failed write ends the producing at once, with its own reason.
    struct WriteFailed {
        int error;
    };
    try {
        produce([&f](std::string_view piece) {
            if (!f.write(piece.data(), static_cast<std::streamsize>(piece.size()))) throw WriteFailed{errno};
        });
        if (!f.flush()) throw WriteFailed{errno};
        f.close();
        if (f.fail()) throw WriteFailed{errno};
    } catch (const WriteFailed& e) {
        f.close();
        discard(part);
        throw failure(name, std::strerror(e.error));
    } catch (...) {
        f.close();
        discard(part);
        throw;
    }
    return part;
}

// Contact lists are personal data: a file that is replaced keeps the
// permissions its owner gave it rather than getting the default ones.
void keepPermissions(const Part& part) {
    std::error_code ec;
    const fs::file_status existing = fs::status(part.path, ec);
    if (ec || !fs::is_regular_file(existing)) return;
    fs::permissions(part.temp, existing.permissions(), fs::perm_options::replace, ec);
}

}  // namespace

WrittenOutputs writeOutputs(const ToolSpec& spec, const RunOutcome& outcome, const std::string& dir,
                            TableForm form) {
    std::error_code ec;
    const fs::path folder = pathFromUtf8(dir);
    fs::create_directories(folder, ec);
    if (ec) throw WriteError("Could not create the folder " + dir + ": " + ec.message() + ".");

    const auto wholeRows = [form](const ResultTable& table) {
        return form == TableForm::fullRows && table.source.has_value();
    };
    std::vector<std::string> names;
    for (const auto& table : outcome.tables) {
        names.push_back(wholeRows(table) ? suggestedFullRowCsvName(spec.id, table.title)
                                         : suggestedCsvName(spec.id, table.title));
    }
    names.push_back(kReportFileName);

    // Every file in full first, each written as it is made, so a failure or
    // an interrupt leaves the folder as it was.
    std::vector<Part> parts;
    try {
        for (std::size_t i = 0; i < outcome.tables.size(); ++i) {
            const ResultTable& table = outcome.tables[i];
            parts.push_back(writePart(folder / pathFromUtf8(names[i]), [&](const TextSink& sink) {
                if (wholeRows(table)) writeFullRowCsv(table, sink);
                else writeTableCsv(table, sink);
            }));
        }
        parts.push_back(writePart(folder / pathFromUtf8(names.back()),
                                  [&outcome](const TextSink& sink) { sink(buildReport(outcome)); }));
    } catch (...) {
        for (Part& part : parts) discard(part);
        throw;
    }

    WrittenOutputs written;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        Part& part = parts[i];
        keepPermissions(part);
        fs::rename(part.temp, part.path, ec);
        if (ec) {
            const std::string reason = ec.message();
            for (std::size_t j = i; j < parts.size(); ++j) discard(parts[j]);
            throw failure(folder / pathFromUtf8(names[i]), reason);
        }
        releasePartial(part.slot);
        written.paths.push_back(utf8FromPath(folder / pathFromUtf8(names[i])));
    }

    // Files an earlier run left under this tool's names: said, not removed,
    // since the user may have kept or changed them.
    const std::string prefix = spec.id + "-";
    // Looked at with error codes only: the outputs are written by now, and
    // a folder that cannot be listed just has nothing to report.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        const std::string name = utf8FromPath(entry.path().filename());
        const bool ours = (name.rfind(prefix, 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".csv") == 0) ||
                          name == kReportFileName;
        if (ours && std::find(names.begin(), names.end(), name) == names.end())
            written.earlier.push_back(utf8FromPath(entry.path()));
    }
    std::sort(written.earlier.begin(), written.earlier.end());
    return written;
}

void removePartialOutputs() noexcept {
    for (PartialSlot& slot : gPartial) {
        if (!slot.used.load()) continue;
#ifdef _WIN32
        _wremove(slot.path.data());
#else
        ::unlink(slot.path.data());
#endif
    }
}

}  // namespace tarnwick
