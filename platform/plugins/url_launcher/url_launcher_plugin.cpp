#include "url_launcher_plugin.h"

#include <cstdlib>
#include <cstring>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace tarnwick {

bool isLaunchableUrl(std::string_view url) {
    constexpr std::string_view scheme = "https://";
    if (url.size() <= scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    // A host must follow the scheme.
    const char first = url[scheme.size()];
    if (first == '/' || first == '?' || first == '#') return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7F) return false;
    return true;
}

std::string launchUrl(std::string_view url, const std::string& program) {
    if (!isLaunchableUrl(url)) return "only https addresses are opened";
    std::string address(url);
    char* argv[] = {const_cast<char*>(program.c_str()), address.data(), nullptr};
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) return std::string("cannot start ") + program + ": " + std::strerror(rc);
    // Reap the opener when it ends so it never lingers as a zombie; the
    // result is neither awaited nor used.
    std::thread([pid] {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
    return {};
}

}  // namespace tarnwick

namespace {

void handleMethod(const char* method, const char* argument, TwMethodResult* result, void*) {
    if (std::strcmp(method, "open") != 0) {
        TwMethodResultError(result, "unknown method");
        return;
    }
    const char* override = std::getenv("TARNWICK_URL_OPENER");
    std::string error = tarnwick::launchUrl(argument, override && *override ? override : "xdg-open");
    if (error.empty())
        TwMethodResultSuccess(result, "");
    else
        TwMethodResultError(result, error.c_str());
}

}  // namespace

extern "C" void UrlLauncherPluginRegisterWithRegistrar(TwPluginRegistrar* registrar) {
    TwRegistrarSetMethodHandler(registrar, kUrlLauncherChannel, &handleMethod, nullptr);
}
