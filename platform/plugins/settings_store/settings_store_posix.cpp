// The settings store on Linux: the JSON text as it is, in a 0600 file under
// $XDG_CONFIG_HOME/tarnwick/.
#include "settings_store_plugin.h"
#include "settings_store_platform.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick {

namespace {

// Reads errno at the call, so callers build the error before close or unlink, which may overwrite
// it.
std::runtime_error systemError(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

// An empty XDG_CONFIG_HOME or HOME counts as unset. With HOME=/home/ana alone, the result is
// /home/ana/.config/tarnwick/settings.json.
std::filesystem::path SettingsFile::defaultPath() {
    std::filesystem::path base;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // XDG base-directory rules: a relative XDG_CONFIG_HOME is ignored.
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home && *home ? home : "/tmp") / ".config";
    }
    return base / "tarnwick" / "settings.json";
}

namespace settings_platform {

// Must stay the inverse of decode: SettingsFile::write stores what this returns, and loadObject
// parses what decode makes of it.
std::string encode(const std::string& json) { return json; }

std::string decode(const std::string& bytes) { return bytes; }

std::string displayPath(const std::filesystem::path& path) { return path.string(); }

// Until the final rename the target is untouched, so a failure on the way costs only the temporary
// file, which is unlinked.
void replaceFile(const std::filesystem::path& path, const std::string& bytes) {
    const auto folder = path.parent_path();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) throw std::runtime_error("cannot create " + folder.string() + ": " + ec.message());
    ::chmod(folder.c_str(), 0700);

    // The same folder keeps the rename within one file system, where it can work at all. mkstemp
    // overwrites the six X in place, so temp then holds the real name for unlink and rename.
    std::string temp = (folder / ".settings.json.XXXXXX").string();
    // mkstemp creates the file with mode 0600, so the text is never readable
    // by others, not even for a moment.
    int fd = ::mkstemp(temp.data());
    if (fd < 0) throw systemError("cannot create a file in " + folder.string());
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    // write may take fewer bytes than asked: of 10 bytes with 4 taken, the next round offers the
    // remaining 6. An interrupted call is simply repeated.
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            auto error = systemError("cannot write " + temp);
            ::close(fd);
            ::unlink(temp.c_str());
            throw error;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    // Flushed before the rename, so that the settings name does not come to point at text that has
    // not reached the disk.
    if (::fchmod(fd, 0600) != 0 || ::fsync(fd) != 0) {
        auto error = systemError("cannot finish " + temp);
        ::close(fd);
        ::unlink(temp.c_str());
        throw error;
    }
    ::close(fd);
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        auto error = systemError("cannot replace " + path.string());
        ::unlink(temp.c_str());
        throw error;
    }
}

}  // namespace settings_platform

}  // namespace tarnwick
