#pragma once
// Which installed WebView2 runtime to use, decided from values read
// elsewhere (environment, policies, EdgeUpdate client keys), so the rule can
// be tested without a registry.

#include <optional>
#include <string>
#include <vector>

namespace quillfern::shell::win32 {

/// One EdgeUpdate client key of the stable runtime: its `pv` and `location`
/// values (empty when absent).
struct runtime_client {
  std::wstring pv;
  std::wstring location;
};

/// A variable or policy: nullopt when unset.
using setting = std::optional<std::wstring>;

struct runtime_inputs {
  // WEBVIEW2_* environment variables.
  setting browser_folder_env;
  setting user_data_env;
  setting arguments_env;
  setting channel_preference_env;
  // SOFTWARE\Policies\Microsoft\Edge\WebView2\<name>, for this program.
  setting browser_folder_policy;
  setting user_data_policy;
  setting arguments_policy;
  setting channel_preference_policy;
  // The client keys, in the order they are read.
  std::optional<runtime_client> per_user;
  std::optional<runtime_client> per_machine_32;
  std::optional<runtime_client> per_machine_64;
  // Folders used when a client key has no `location`.
  std::wstring program_files_x86;
  std::wstring local_app_data;
  /// The program's own user data folder.
  std::wstring default_user_data;
};

enum class runtime_kind { installed = 0, fixed_folder = 1 };

struct runtime_choice {
  std::wstring folder;  ///< holds msedgewebview2.exe and EBWebView
  std::wstring version; ///< empty for a fixed folder
  runtime_kind kind = runtime_kind::installed;
  std::wstring user_data_folder;
  std::wstring additional_arguments;
};

/// Whether `pv` names an installed version: dotted decimal numbers, not all
/// zero ("0.0.0.0" marks an uninstalled runtime).
bool usable_version(const std::wstring &pv);

/// The runtimes to try, best first: the fixed folder when a variable or
/// policy names one (then nothing else), else every usable client key
/// (per user, then per machine). Variables win over policies.
std::vector<runtime_choice> runtime_candidates(const runtime_inputs &in);

/// The runtime DLL under a runtime folder.
std::wstring runtime_dll_path(const std::wstring &folder);

} // namespace quillfern::shell::win32
