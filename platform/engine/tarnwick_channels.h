// The names of the plug-in channels, shared by the plug-ins that answer on
// them and the application that sends on them.
#pragma once

inline constexpr char kSettingsStoreChannel[] = "tarnwick/settings_store";
inline constexpr char kUrlLauncherChannel[] = "tarnwick/url_launcher";
