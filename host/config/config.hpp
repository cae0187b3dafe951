#pragma once
// The configuration record the host is built from.

#include <map>
#include <string>
#include <string_view>
#include <vector>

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
};

struct record {
  std::string product_name, main_binary_name, version, identifier;
  std::vector<shell::window_spec> windows;
  /// Directive name -> sources, in the order of the configuration text.
  std::vector<std::pair<std::string, std::string>> csp;
  std::vector<std::string> csp_exempt; ///< ["style-src"]
  shell::json updater;                 ///< endpoints, pubkey, windows.installMode
  settings values;
};

/// Builds the record; throws on a malformed configuration.
record build_record();
/// The configuration text, byte for byte.
std::string_view config_text();

} // namespace quillfern::config
