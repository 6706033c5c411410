// Platform services for screen tests: an in-memory settings store, packaged
// files from a map and fixed system languages.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/platform_services.h"

namespace tarnwick {

// A settings store over a map its test owns.
class MapSettingsStore final : public SettingsStore {
public:
    // The store keeps only a reference, so the map must outlive it; writes land directly in the
    // test's map.
    explicit MapSettingsStore(std::map<std::string, std::string>& values) : values_(values) {}
    // Calls `done` before returning. A key that was never written gives nullopt, while a stored
    // empty string gives a present, empty value.
    void read(const std::string& key, std::function<void(std::optional<std::string>)> done) override {
        auto found = values_.find(key);
        done(found == values_.end() ? std::nullopt : std::optional<std::string>(found->second));
    }
    void write(const std::string& key, const std::string& value, std::function<void(bool)> done) override {
        values_[key] = value;
        // A write always reports success, and unlike `read` it accepts an empty callback.
        if (done) done(true);
    }

private:
    std::map<std::string, std::string>& values_;
};

// Each request is answered inside the call itself, so a test needs no event loop to get a result.
// Picking, saving and fetching answer with nothing.
class FakeServices final : public PlatformServices {
public:
    std::map<std::string, std::string> stored;
    std::map<std::string, std::string> assets;
    std::vector<std::string> locales{"en"};
    std::vector<std::string> opened;


    void pickFileToOpen(const std::vector<std::string>&, PickDone done) override { done(nullptr); }
    void saveFileAs(const std::string&, std::string, SaveDone done) override { done(std::nullopt, nullptr); }
    void openExternal(const std::string& url) override { opened.push_back(url); }
    // Every store works on the same `stored` map, so a value written through one is found by the
    // next. A store must not outlive this object.
    std::unique_ptr<SettingsStore> settingsStore() override { return std::make_unique<MapSettingsStore>(stored); }
    void fetchText(const std::string&, FetchDone done) override { done(std::nullopt); }
    void loadAssetText(const std::string& path, AssetDone done) override {
        auto found = assets.find(path);
        done(found == assets.end() ? std::nullopt : std::optional<std::string>(found->second));
    }
    std::vector<std::string> preferredLocales() override { return locales; }
};

}  // namespace tarnwick
