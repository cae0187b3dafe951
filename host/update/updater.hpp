#pragma once
/// \file
/// The program's update service: reads the release manifest, downloads the
/// installer for this platform, checks its minisign signature and hands the
/// checked bytes to the installer step.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/installer.hpp"
#include "shell/command.hpp"
#include "shell/result.hpp"

namespace quillfern::update {

struct release {
  std::string version, notes, pub_date, url, signature;
};

/// Reads a manifest ({version, notes, pub_date, platforms: {"<os>-<arch>":
/// {url, signature}}}) for `platform_key`.
result<release> read_manifest(const shell::json &manifest, std::string_view platform_key);

/// Compares semantic versions ("1.2.3", "1.2.3-beta.1", a leading "v"
/// allowed); nullopt when either cannot be read. Negative, zero, positive.
std::optional<int> compare_versions(std::string_view a, std::string_view b);

/// "windows-x86_64" or "linux-x86_64" (this build's system).
std::string platform_key();

/// One download step: Started {contentLength}, Progress {chunkLength} or
/// Finished, as a JSON object {"event": ..., "data": {...}}.
using progress_handler = std::function<void(const shell::json &)>;

/// Runs the checked installer file with its arguments.
using installer_step = std::function<result<platform::installer_outcome>(
    const std::filesystem::path &file, const std::vector<std::string> &args)>;

/// The installer's arguments for the configured install mode: "/P" (passive:
/// progress only, no questions) or "/S" (quiet), then "/UPDATE".
std::vector<std::string> installer_args(std::string_view install_mode);

struct options {
  std::string endpoint;   ///< release manifest address
  std::string public_key; ///< minisign public key (file text or its base64)
  std::string current_version;
  std::filesystem::path work_dir; ///< downloads and the stand-in's record go here
  std::string install_mode = "passive";
  installer_step installer; ///< empty: platform::run_installer
};

class service {
public:
  explicit service(options opts);

  /// The newer release, or nullopt when the manifest offers nothing newer.
  result<std::optional<release>> check();
  /// Downloads `version` (the one the last check found), checks it and runs
  /// the installer step on the very bytes that were checked. `started`: the
  /// installer runs and the program should quit for it.
  result<platform::installer_outcome> download_and_install(std::string_view version,
                                                           const progress_handler &progress);

  /// {version, currentVersion, body, date} for the interface.
  static shell::json describe(const release &r, const std::string &current);

private:
  options m_opts;
  std::mutex m_mutex;
  std::optional<release> m_found;
};

} // namespace quillfern::update
