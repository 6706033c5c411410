#include "settings_store_plugin.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

namespace tarnwick {

namespace {

std::runtime_error systemError(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

// Missing file: an empty store. Unreadable or damaged file: an error, so a
// write never silently drops the other keys of a file we could not read.
nlohmann::json loadObject(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (!std::filesystem::exists(path)) return nlohmann::json::object();
        throw systemError("cannot open " + path.string());
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    auto parsed = nlohmann::json::parse(buffer.str(), nullptr, false);
    if (!parsed.is_object()) throw std::runtime_error("settings file is damaged: " + path.string());
    return parsed;
}

}  // namespace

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

std::optional<std::string> SettingsFile::read(const std::string& key) const {
    auto object = loadObject(path_);
    auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

void SettingsFile::write(const std::string& key, const std::string& value) {
    nlohmann::json object;
    try {
        object = loadObject(path_);
    } catch (const std::exception&) {
        // A damaged file holds nothing worth keeping; start afresh.
        object = nlohmann::json::object();
    }
    object[key] = value;
    const std::string text = object.dump(2) + "\n";

    const auto folder = path_.parent_path();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) throw std::runtime_error("cannot create " + folder.string() + ": " + ec.message());
    ::chmod(folder.c_str(), 0700);

    std::string temp = (folder / ".settings.json.XXXXXX").string();
    // mkstemp creates the file with mode 0600, so the text is never readable
    // by others, not even for a moment.
    int fd = ::mkstemp(temp.data());
    if (fd < 0) throw systemError("cannot create a file in " + folder.string());
    const char* data = text.data();
    std::size_t left = text.size();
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
    if (::fchmod(fd, 0600) != 0 || ::fsync(fd) != 0) {
        auto error = systemError("cannot finish " + temp);
        ::close(fd);
        ::unlink(temp.c_str());
        throw error;
    }
    ::close(fd);
    if (::rename(temp.c_str(), path_.c_str()) != 0) {
        auto error = systemError("cannot replace " + path_.string());
        ::unlink(temp.c_str());
        throw error;
    }
}

}  // namespace tarnwick

namespace {

void handleMethod(const char* method, const char* argument, TwMethodResult* result, void* user) {
    auto* file = static_cast<tarnwick::SettingsFile*>(user);
    const std::string name = method;
    try {
        if (name == "read") {
            auto value = file->read(argument);
            if (value)
                TwMethodResultSuccess(result, value->c_str());
            else
                TwMethodResultError(result, "absent");
            return;
        }
        if (name == "write") {
            auto request = nlohmann::json::parse(argument);
            file->write(request.at("key").get<std::string>(), request.at("value").get<std::string>());
            TwMethodResultSuccess(result, "");
            return;
        }
        TwMethodResultError(result, "unknown method");
    } catch (const std::exception& e) {
        TwMethodResultError(result, e.what());
    }
}

}  // namespace

extern "C" void SettingsStorePluginRegisterWithRegistrar(TwPluginRegistrar* registrar) {
    // One store per process; it lives as long as the process.
    static tarnwick::SettingsFile* file = new tarnwick::SettingsFile(tarnwick::SettingsFile::defaultPath());
    TwRegistrarSetMethodHandler(registrar, kSettingsStoreChannel, &handleMethod, file);
}
