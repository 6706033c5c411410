// The URL launcher on Linux: the desktop's opener (xdg-open) is started
// without a shell, the address its one argument.
#include "url_launcher_plugin.h"
#include "url_launcher_platform.h"

#include <cstdlib>
#include <cstring>
#include <thread>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace tarnwick {

std::string url_platform::defaultOpener() {
    const char* override = std::getenv("TARNWICK_URL_OPENER");
    return override && *override ? override : "xdg-open";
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
