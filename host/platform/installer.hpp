#pragma once
/// \file
/// Running a downloaded installer. On Windows the installer is started as
/// the current user (never elevated) in its own folder and this program must
/// then quit so that the installer can replace it. Elsewhere there is no
/// installer to run: a stand-in appends the command it would run to
/// `installer-runs.jsonl` in the record folder.

#include <filesystem>
#include <string>
#include <vector>

#include "shell/result.hpp"

namespace quillfern::platform {

enum class installer_outcome {
  started,  ///< the installer runs; this program should quit now
  recorded, ///< the stand-in wrote the command down; nothing runs
};

/// Starts `installer` with `args` without waiting for it.
result<installer_outcome> run_installer(const std::filesystem::path &installer,
                                        const std::vector<std::string> &args,
                                        const std::filesystem::path &record_folder);

} // namespace quillfern::platform
