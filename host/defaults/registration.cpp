/*
 * Writes the per-user registry entries that offer this program in Windows Default Apps, then opens
 * Settings at its page. The steps run in a fixed order: capabilities, one class per group with its
 * extensions, the registered-applications entry, the change notice and finally Settings. Each
 * opened key is held by a guard, so an early return on failure still closes it. Nothing is rolled
 * back, so a failed run can leave the earlier entries in place.
 */
#include "registration.hpp"

namespace quillfern::defaults {

using platform::current_user;
using platform::default_apps_system;
using platform::registry_key;

namespace {

// Closes its key when it goes; closing never fails the registration.
class key_guard {
public:
  key_guard(default_apps_system &system, registry_key key)
      : m_system(system), m_key(key) {}
  ~key_guard() { close(); }
  key_guard(const key_guard &) = delete;
  key_guard &operator=(const key_guard &) = delete;
  registry_key get() const { return m_key; }
  // current_user doubles as the mark for "nothing to close". Setting it after closing makes a
  // second call harmless, so the destructor can follow an explicit close().
  void close() {
    if (m_key != current_user)
      m_system.close_key(m_key);
    m_key = current_user;
  }

private:
  default_apps_system &m_system;
  registry_key m_key;
};

// Used for the steps up to the registered-applications entry; a failure to open Settings is
// returned without this prefix.
failure registry_failure(const std::string &system_text) {
  return fail(std::string(k_registration_failed) + system_text);
}

std::string in_quotes(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

} // namespace

std::string default_apps_settings_address(std::string_view app_name) {
  std::string out = "ms-settings:defaultapps?registeredAppUser=";
  // Spaces are the only characters escaped, so the name must not contain others that need escaping
  // in an address.
  for (char c : app_name) {
    if (c == ' ')
      out += "%20";
    else
      out += c;
  }
  return out;
}

result<void> register_default_apps(const std::vector<AssociationGroup> &groups,
                                   default_apps_system &system) {
// Each step that fails ends the registration with the system's text.
#define QF_TRY(expr)                                                           \
  if (auto step = (expr); !step)                                               \
    return registry_failure(step.error());

  // Fetched before the first write, so a failure here leaves the registry untouched.
  auto exe = system.executable_text();
  if (!exe)
    return registry_failure(exe.error());
  // The quotes keep a path with spaces in one piece: C:\My Apps\q.exe gives "C:\My Apps\q.exe",0
  // here and "C:\My Apps\q.exe" "%1" below, where Windows puts the opened file's path in place of
  // %1.
  const std::string icon = in_quotes(exe.value()) + ",0";
  const std::string command = in_quotes(exe.value()) + " " + in_quotes("%1");

  auto caps_key = system.create_key(current_user, k_capabilities_path);
  if (!caps_key)
    return registry_failure(caps_key.error());
  key_guard caps(system, caps_key.value());
  QF_TRY(system.set_string(caps.get(), "ApplicationName", k_application_name));
  QF_TRY(system.set_string(caps.get(), "ApplicationDescription",
                           k_application_description));

  auto assoc_key = system.create_key(caps.get(), "FileAssociations");
  if (!assoc_key)
    return registry_failure(assoc_key.error());
  // Stays open through the whole loop, because every extension of every group adds a value to this
  // key.
  key_guard assoc(system, assoc_key.value());

  for (const AssociationGroup &group : groups) {
    const std::string prog_id = sanitize_prog_id_name(group.name);
    auto class_key = system.create_key(current_user, "Software\\Classes\\" + prog_id);
    if (!class_key)
      return registry_failure(class_key.error());
    // Lives for one pass of the loop, so each group's class key is closed before the next group's
    // is created.
    key_guard cls(system, class_key.value());
    QF_TRY(system.set_string(cls.get(), "", group.name));

    auto icon_key = system.create_key(cls.get(), "DefaultIcon");
    if (!icon_key)
      return registry_failure(icon_key.error());
    key_guard icon_guard(system, icon_key.value());
    QF_TRY(system.set_string(icon_guard.get(), "", icon));
    icon_guard.close();

    auto command_key = system.create_key(cls.get(), "shell\\open\\command");
    if (!command_key)
      return registry_failure(command_key.error());
    key_guard command_guard(system, command_key.value());
    QF_TRY(system.set_string(command_guard.get(), "", command));
    command_guard.close();

    for (const std::string &ext : group.extensions) {
      // Extensions are stored without the dot, so it is added here: "pdf" becomes a value named
      // ".pdf" that points to the group's class.
      QF_TRY(system.set_string(assoc.get(), "." + ext, prog_id));
      auto open_with = system.create_key(
          current_user, "Software\\Classes\\." + ext + "\\OpenWithProgids");
      if (!open_with)
        return registry_failure(open_with.error());
      key_guard open_with_guard(system, open_with.value());
      // The class name is the value's name, not its data, so entries of other programs under the
      // same key are left alone.
      QF_TRY(system.set_string(open_with_guard.get(), prog_id, ""));
    }
  }

  // Comes after the capabilities and classes, so the entry that points Windows to them is not
  // written when an earlier step fails.
  auto apps_key = system.create_key(current_user, "Software\\RegisteredApplications");
  if (!apps_key)
    return registry_failure(apps_key.error());
  key_guard apps(system, apps_key.value());
  QF_TRY(system.set_string(apps.get(), k_application_name, k_capabilities_path));
  apps.close();
#undef QF_TRY

  // Sent once all the writes are done, so the shell does not reread a half-written registration.
  system.notify_associations_changed();
  assoc.close();
  caps.close();

  // The registration is complete by now, so a failure here carries only the system's own text and
  // does not claim that registering failed.
  if (auto opened = system.open_address(default_apps_settings_address(k_application_name));
      !opened)
    return fail(opened.error());
  return {};
}

} // namespace quillfern::defaults
