#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// The one place the version lives is the project's declaration in
// CMakeLists.txt, which defines this for every target.
#ifndef TARNWICK_VERSION
#error "TARNWICK_VERSION comes from project(Tarnwick VERSION ...) in CMakeLists.txt"
#endif
inline constexpr char kAppVersion[] = TARNWICK_VERSION;
inline constexpr int kUpdateTimeoutMs = 6000;

// The installer's file-name ending on platforms that have an installer.
std::optional<std::string> installerSuffix();

// Whether `published` is higher than `running` in its first three parts
// (split at "." and "+"; a part that is no integer counts as 0).
bool isNewer(std::string_view published, std::string_view running = kAppVersion);

std::string versionFileUrl(std::string_view downloadBaseUrl, std::string_view product);
std::string installerUrl(std::string_view downloadBaseUrl, std::string_view product, std::string_view suffix);

// Asks the download server once per product and process; every later caller
// gets the same result, pending or finished. The fetch function performs one
// GET and calls back with (status, body), or with nothing on any failure
// including its time-out; it may call back at once or later on the same thread.
class UpdateChecker {
public:
    struct Response {
        int status = 0;
        std::string body;
    };
    using Fetch = std::function<void(const std::string& url, std::function<void(std::optional<Response>)> done)>;
    using Result = std::optional<std::string>;  // the newer version, or nothing

    UpdateChecker(Fetch fetch, std::string downloadBaseUrl, std::optional<std::string> suffix);

    void checkForUpdate(const std::string& product, std::function<void(const Result&)> done);

private:
    struct Entry {
        bool finished = false;
        Result result;
        std::vector<std::function<void(const Result&)>> waiting;
    };
    void finish(const std::string& product, Result result);

    Fetch fetch_;
    std::string baseUrl_;
    std::optional<std::string> suffix_;
    std::map<std::string, Entry> entries_;
    // An answer that arrives after this checker is gone is dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tarnwick
