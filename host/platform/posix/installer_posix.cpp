// Stand-in for starting the installer: one JSON line per run,
// {"program": <file>, "args": [...]}.

#include "platform/installer.hpp"

#include <fstream>
#include <nlohmann/json.hpp>

namespace quillfern::platform {

result<installer_outcome> run_installer(const std::filesystem::path &installer,
                                        const std::vector<std::string> &args,
                                        const std::filesystem::path &record_folder) {
  nlohmann::json line = nlohmann::json::object();
  line["program"] = installer.string();
  line["args"] = args;
  std::ofstream out(record_folder / "installer-runs.jsonl", std::ios::app);
  out << line.dump() << "\n";
  if (!out)
    return fail("Could not start the installer.");
  return installer_outcome::recorded;
}

} // namespace quillfern::platform
