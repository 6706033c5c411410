// The URL-launcher plug-in: hands an https address to the desktop's
// default handler. Channel kUrlLauncherChannel, method "open", argument the
// address; reply "" or a failure.
#pragma once

#include <string>
#include <string_view>

#include "tarnwick_channels.h"
#include "tarnwick_engine.h"

#if defined(_WIN32)
#  define TW_PLUGIN_EXPORT __declspec(dllexport)
#else
#  define TW_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

inline constexpr char kUrlLauncherPluginName[] = "UrlLauncherPlugin";

extern "C" TW_PLUGIN_EXPORT void UrlLauncherPluginRegisterWithRegistrar(TwPluginRegistrar* registrar);

namespace tarnwick {

// True for an absolute https address with a host and no white space or
// control characters; only these are ever handed to the system.
bool isLaunchableUrl(std::string_view url);

// Starts `program url` without a shell and without waiting for it. Returns
// an empty text on success, else why it failed. The opener program can be
// replaced (tests use a script that records its argument).
std::string launchUrl(std::string_view url, const std::string& program = "xdg-open");

}  // namespace tarnwick
