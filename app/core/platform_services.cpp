/*
 * Keeps the process-wide services pointer, which it does not own, and cuts locale names down to
 * their language.
 */
#include "core/platform_services.h"

#include "core/text.h"

namespace tarnwick {

namespace {
PlatformServices* gServices = nullptr;
}

PlatformServices* platformServices() { return gServices; }
void setPlatformServices(PlatformServices* services) { gServices = services; }

std::string languageOfLocale(const std::string& locale) {
    // With no separator, find_first_of gives npos and substr keeps the whole name.
    std::string language = toLower(locale.substr(0, locale.find_first_of("-_.@")));
    if (language == "in") return "id";
    return language;
}

}  // namespace tarnwick
