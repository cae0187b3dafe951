/*
 * Works out which configured extensions the system opens with this executable, shapes that as the
 * file_types answer, and filters requested extensions for make_default. The answer is built by
 * flattening the groups into one list, querying it in one pass, and handing the flags back to the
 * groups by position. Nothing here changes a system setting.
 */
#include "default_apps_status.hpp"

#include <set>

#include "platform/file_system.hpp"

namespace quillfern::defaults {

using shell::json;

std::vector<bool>
query_owned_extensions(const std::vector<std::string> &extensions,
                       const platform::default_apps_system &system) {
  std::vector<bool> owned(extensions.size(), false);
  auto exe = system.executable_text();
  // Without our own path nothing that has a handler is ours.
  if (!exe || exe.value().empty())
    return owned;
  const std::string ours = platform::lower_case(exe.value());
  for (std::size_t i = 0; i < extensions.size(); ++i) {
    auto handler = system.handler_executable(extensions[i]);
    // An extension with no handler stays false. Both paths are lower-cased, so they may differ in
    // letter case but in nothing else.
    owned[i] = handler && platform::lower_case(*handler) == ours;
  }
  return owned;
}

json file_types_answer(const std::vector<AssociationGroup> &groups,
                       const platform::default_apps_system &system) {
  std::vector<std::string> all;
  for (const auto &group : groups)
    all.insert(all.end(), group.extensions.begin(), group.extensions.end());
  std::vector<bool> owned = query_owned_extensions(all, system);

  json out_groups = json::array();
  // Runs on across the groups and is not reset, because the flags follow the flattened order: with
  // groups {md, txt} and {pdf}, pdf reads flag 2.
  std::size_t next = 0;
  for (const auto &group : groups) {
    json types = json::array();
    for (const auto &ext : group.extensions) {
      bool ours = next < owned.size() && owned[next];
      ++next;
      types.push_back(json{{"ext", ext}, {"ours", ours}});
    }
    out_groups.push_back(json{{"name", group.name}, {"types", std::move(types)}});
  }
  return json{{"how", "settings"},
              {"asksEach", false},
              {"blocked", nullptr},
              {"groups", std::move(out_groups)}};
}

std::vector<std::string>
supported_requests(const std::vector<std::string> &requested,
                   const std::vector<AssociationGroup> &groups) {
  std::set<std::string> supported;
  for (const auto &group : groups)
    supported.insert(group.extensions.begin(), group.extensions.end());
  std::vector<std::string> out;
  for (const auto &ext : requested) {
    std::string lower = platform::lower_case(ext);
    if (!supported.count(lower))
      continue;
    // The comparison is with the last kept extension, so "PDF", "pdf", "md", "pdf" gives pdf, md,
    // pdf. A dropped unsupported one does not separate repeats: "pdf", "zzz", "pdf" gives a single
    // pdf if zzz is in no group.
    if (!out.empty() && out.back() == lower)
      continue;
    out.push_back(std::move(lower));
  }
  return out;
}

json empty_make_default_result() {
  return json{{"done", json::array()}, {"kept", json::array()}, {"reason", nullptr}};
}

} // namespace quillfern::defaults
