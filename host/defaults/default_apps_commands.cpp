/*
 * Connects three commands to the configured file associations and the system's default-apps
 * interface. One registers the program and opens Settings, one reports which extensions the
 * program handles, and one answers requests to become the default without changing anything. The
 * first two capture the system object by reference, so it must outlive the table's use of them.
 */
#include "default_apps_commands.hpp"

#include "association_groups.hpp"
#include "default_apps_status.hpp"
#include "registration.hpp"

namespace quillfern::defaults {

using shell::arg;
using shell::command_error;
using shell::json;
using shell::request;
using shell::run_kind;

void register_default_apps_commands(shell::command_table &table,
                                    platform::default_apps_system &system) {
  table.add("open_default_settings", run_kind::blocking,
            [&system](const request &) {
              std::vector<AssociationGroup> groups = file_associations();
              if (auto done = register_default_apps(groups, system); !done)
                throw command_error(done.error());
              return json(nullptr);
            });
  table.add("file_types", run_kind::blocking, [&system](const request &) {
    std::vector<AssociationGroup> groups = file_associations();
    return file_types_answer(groups, system);
  });
  table.add("make_default", run_kind::blocking, [](const request &req) {
    auto requested = arg<std::vector<std::string>>(req, "exts");
    // An empty list, or one with only unsupported extensions, gets the empty answer; a single
    // supported extension is enough for the refusal.
    if (supported_requests(requested, file_associations()).empty())
      return empty_make_default_result();
    throw command_error(std::string(k_settings_only));
  });
}

} // namespace quillfern::defaults
