#pragma once
// The configuration record the host is built from.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "shell/app_shell.hpp"
#include "shell/command.hpp"
#include "shell/window_spec.hpp"

namespace quillfern::config {

/// Values the configuration leaves open (web addresses, keys); from the
/// built-in settings file, overridable at run time for tests.
struct settings {
  std::string site_base;        ///< https, no trailing slash
  std::string analytics_eu;     ///< https origin
  std::string analytics_us;     ///< https origin
  std::string update_endpoint;  ///< release manifest address
  std::string update_pubkey;    ///< base64 minisign public key
  std::string support_email;
  std::string authors;
  std::string analytics_key;    ///< the analytics project key
};

struct record {
  std::string product_name, main_binary_name, version, identifier;
  std::string dev_url;  ///< development server, checked to be a URL
  std::string dist_dir; ///< built interface, relative to the text's folder
  std::vector<shell::window_spec> windows;
  /// Directive name -> sources, in the order of the configuration text.
  std::vector<std::pair<std::string, std::string>> csp;
  std::vector<std::string> csp_exempt; ///< ["style-src"]
  shell::json updater;                 ///< endpoints, pubkey, windows.installMode
  settings values;
  shell::rgba_image icon; ///< the default window icon
};

/// Whether QUILLFERN_SETTINGS may replace the built-in settings.
enum class overrides { allowed, refused };
/// Test builds allow it; a release build (QUILLFERN_TEST_SETTINGS off)
/// refuses it, so only a rebuild changes its addresses and keys.
overrides build_overrides();

/// Builds the record from the built-in text and settings; throws on a
/// malformed configuration.
///
/// The text names the open values by placeholders "${<setting>}" (for
/// example "${analytics_eu}" in connect-src); every string of the parsed text
/// gets them replaced. The settings are host/config/settings.json as built
/// in, with the members of the JSON file named by the environment variable
/// QUILLFERN_SETTINGS, when set and the build allows it, replacing its
/// members.
record build_record();
/// The same from a given text and settings object.
record build_record_from(std::string_view text, const shell::json &settings);
/// The built-in settings with the QUILLFERN_SETTINGS overrides applied when
/// `mode` allows them; throws when an allowed override file cannot be read
/// or is not a JSON object. A refused override is not read.
shell::json load_settings(overrides mode = build_overrides());
/// The configuration text, byte for byte as in the sources (placeholders
/// unfilled).
std::string_view config_text();

} // namespace quillfern::config
