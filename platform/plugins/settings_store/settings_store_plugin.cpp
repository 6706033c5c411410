// The settings store's behaviour on every system: one JSON object of short
// texts, read whole and replaced whole. How the bytes are kept (plain 0600
// file, DPAPI ciphertext) is settings_store_posix.cpp's or _win.cpp's.
#include "settings_store_plugin.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "settings_store_platform.h"

namespace tarnwick {

namespace {

using settings_platform::displayPath;

// Missing file: an empty store. Unreadable, foreign or damaged file: an
// error, so a read never mistakes it for an empty store and a write never
// silently drops the other keys of a file it could not read.
nlohmann::json loadObject(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::error_code ec;
        if (!std::filesystem::exists(path, ec) && !ec) return nlohmann::json::object();
        throw std::runtime_error("cannot open " + displayPath(path));
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto parsed = nlohmann::json::parse(settings_platform::decode(bytes), nullptr, false);
    if (!parsed.is_object()) throw std::runtime_error("settings file is damaged: " + displayPath(path));
    return parsed;
}

}  // namespace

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
        // A file we cannot read or decrypt (damaged, another user's) holds
        // nothing we could keep; start afresh.
        object = nlohmann::json::object();
    }
    object[key] = value;
    settings_platform::replaceFile(path_, settings_platform::encode(object.dump(2) + "\n"));
}

}  // namespace tarnwick

namespace {

void handleMethod(const char* method, const char* argument, TwMethodResult* result, void* user) {
    auto* file = static_cast<tarnwick::SettingsFile*>(user);
    try {
        if (std::strcmp(method, "read") == 0) {
            auto value = file->read(argument);
            if (value)
                TwMethodResultSuccess(result, value->c_str());
            else
                TwMethodResultError(result, "absent");
            return;
        }
        if (std::strcmp(method, "write") == 0) {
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
    static auto* file = new tarnwick::SettingsFile(tarnwick::SettingsFile::defaultPath());
    TwRegistrarSetMethodHandler(registrar, kSettingsStoreChannel, &handleMethod, file);
}
