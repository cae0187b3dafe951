#pragma once
// Registers the program with Windows Default Apps under the current user and
// opens the Settings page filtered to it.

#include <string>
#include <string_view>
#include <vector>

#include "association_groups.hpp"
#include "platform/default_apps_system.hpp"
#include "shell/result.hpp"

namespace quillfern::defaults {

inline constexpr std::string_view k_application_name = "Quillfern";
inline constexpr std::string_view k_application_description =
    "A reader for every kind of document";
inline constexpr std::string_view k_capabilities_path =
    "Software\\Corvalent\\Quillfern\\Capabilities";
inline constexpr std::string_view k_registration_failed =
    "Could not register Quillfern with Windows. ";

/// "ms-settings:defaultapps?registeredAppUser=" and the name, each space
/// written as "%20".
std::string default_apps_settings_address(std::string_view app_name);

/// Writes the capabilities, one class per group, the extensions' open-with
/// lists and the registered-applications entry, tells the shell and opens
/// Settings. The first failing step ends it; what was written stays.
result<void> register_default_apps(const std::vector<AssociationGroup> &groups,
                                   platform::default_apps_system &system);

} // namespace quillfern::defaults
