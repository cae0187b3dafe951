#pragma once
// Which extensions the system opens with this program, and the refusal to
// change defaults that Windows reserves to the user.

#include <string>
#include <vector>

#include "association_groups.hpp"
#include "platform/default_apps_system.hpp"
#include "shell/command.hpp"

namespace quillfern::defaults {

inline constexpr std::string_view k_settings_only =
    "Windows sets default apps in Settings.";

/// One flag per extension: the system's handler is this executable (letter
/// case aside; no other normalisation).
std::vector<bool>
query_owned_extensions(const std::vector<std::string> &extensions,
                       const platform::default_apps_system &system);

/// The `file_types` answer: {how, asksEach, blocked, groups}.
shell::json file_types_answer(const std::vector<AssociationGroup> &groups,
                              const platform::default_apps_system &system);

/// The requested extensions, lower-cased, that some group supports, in
/// request order, a repeat of the one just before dropped.
std::vector<std::string>
supported_requests(const std::vector<std::string> &requested,
                   const std::vector<AssociationGroup> &groups);

/// `make_default`'s empty answer: {done: [], kept: [], reason: null}.
shell::json empty_make_default_result();

} // namespace quillfern::defaults
