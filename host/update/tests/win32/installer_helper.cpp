// What the installer's tests need the program's own code for, under Wine:
//   installer_helper register <exe>
//     writes the Default Apps registration as the program at <exe> would
//     (the Settings page is not opened);
//   installer_helper update <manifest address> <public key file> <work folder> <version>
//     checks for an update as the program of <version> would, downloads it,
//     checks its signature and starts the installer, then prints "started".
// Failures go to stderr with exit code 1.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "defaults/association_groups.hpp"
#include "defaults/registration.hpp"
#include "update/updater.hpp"

using namespace quillfern;

namespace {

// The system's registry, with the executable named by the test and no
// Settings page.
class registration_system final : public platform::default_apps_system {
public:
  explicit registration_system(std::string exe) : m_exe(std::move(exe)) {}
  result<platform::registry_key> create_key(platform::registry_key parent,
                                            std::string_view path) override {
    return m_system.create_key(parent, path);
  }
  result<void> set_string(platform::registry_key key, std::string_view name,
                          std::string_view value) override {
    return m_system.set_string(key, name, value);
  }
  void close_key(platform::registry_key key) override { m_system.close_key(key); }
  std::optional<std::string> read_string(std::string_view path,
                                         std::string_view name) const override {
    return m_system.read_string(path, name);
  }
  result<std::string> executable_text() const override { return m_exe; }
  std::optional<std::string> handler_executable(std::string_view ext) const override {
    return m_system.handler_executable(ext);
  }
  void notify_associations_changed() override { m_system.notify_associations_changed(); }
  result<void> open_address(std::string_view) override { return {}; }

private:
  std::string m_exe;
  platform::default_apps_system &m_system = platform::system_default_apps();
};

int refuse(const std::string &text) {
  std::fprintf(stderr, "installer_helper: %s\n", text.c_str());
  return 1;
}

int register_apps(const std::string &exe) {
  const auto &groups = defaults::file_associations();
  if (groups.empty())
    return refuse("no association groups");
  registration_system system(exe);
  if (auto done = defaults::register_default_apps(groups, system); !done)
    return refuse(done.error());
  return 0;
}

int run_update(const std::string &endpoint, const std::string &key_file, const std::string &work,
           const std::string &version) {
  std::ifstream in(key_file, std::ios::binary);
  if (!in)
    return refuse("cannot read " + key_file);
  std::stringstream key;
  key << in.rdbuf();
  update::options opts;
  opts.endpoint = endpoint;
  opts.public_key = key.str();
  opts.current_version = version;
  opts.work_dir = work;
  update::service svc(opts);
  auto found = svc.check();
  if (!found)
    return refuse(found.error());
  if (!found.value())
    return refuse("no newer version");
  auto done = svc.download_and_install(found.value()->version, [](const shell::json &) {});
  if (!done)
    return refuse(done.error());
  if (done.value() != platform::installer_outcome::started)
    return refuse("the installer did not start");
  std::puts("started");
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "register" && argc == 3)
    return register_apps(argv[2]);
  if (command == "update" && argc == 6)
    return run_update(argv[2], argv[3], argv[4], argv[5]);
  return refuse("usage: installer_helper register <exe> | update <manifest address> "
                "<public key file> <work folder> <version>");
}
