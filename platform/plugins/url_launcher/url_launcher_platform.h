// What the URL launcher does differently on each system.
#pragma once

#include <string>

namespace tarnwick::url_platform {

// The opener program launchUrl is given for the "open" method: the desktop's
// (or TARNWICK_URL_OPENER, which tests set) where one is started; unused on
// systems that ask the shell for the scheme's handler.
std::string defaultOpener();

}  // namespace tarnwick::url_platform
