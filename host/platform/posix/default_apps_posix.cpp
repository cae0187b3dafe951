// Stand-in for the Windows registry and association services: the keys and
// values live in "registry.json" under the program's data folder, key and
// value names compared without regard to ASCII case as Windows does. The
// association query follows the user's choice, else the extension's class,
// to the class's open command. The change notice and opened addresses are
// recorded in the same file.

#include "platform/default_apps_system.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/file_system.hpp"
#include "platform/known_folders.hpp"

namespace quillfern::platform {

namespace {

using json = nlohmann::ordered_json;

constexpr std::string_view k_root = "HKEY_CURRENT_USER";
constexpr std::size_t k_max_units = 1023;

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i]))
      return false;
  return true;
}

// The member of `object` whose name equals `name` without regard to case.
json *find_member(json &object, std::string_view name) {
  for (auto it = object.begin(); it != object.end(); ++it)
    if (same_name(it.key(), name))
      return &it.value();
  return nullptr;
}

std::size_t utf16_units(std::string_view utf8) {
  std::size_t n = 0;
  for (unsigned char c : utf8) {
    if ((c & 0xC0) != 0x80)
      ++n;
    if (c >= 0xF0)
      ++n;
  }
  return n;
}

std::string join_path(std::string_view parent, std::string_view child) {
  std::string out(parent);
  if (!out.empty() && !child.empty())
    out += '\\';
  out += child;
  return out;
}

// The program of a command line: the quoted text, else up to the first space.
std::string command_program(std::string_view command) {
  if (!command.empty() && command.front() == '"') {
    std::size_t end = command.find('"', 1);
    return std::string(command.substr(1, end == std::string_view::npos
                                             ? std::string_view::npos
                                             : end - 1));
  }
  return std::string(command.substr(0, command.find(' ')));
}

class posix_default_apps final : public default_apps_system {
public:
  result<registry_key> create_key(registry_key parent,
                                  std::string_view path) override {
    std::lock_guard lock(m_mutex);
    std::string base;
    if (parent != current_user) {
      auto it = m_open.find(parent);
      if (it == m_open.end())
        return fail(os_error_text(EBADF));
      base = it->second;
    }
    std::string full = join_path(base, path);
    auto store = load();
    if (!store)
      return fail(store.error());
    // The first key opened proves that the file can be written.
    if (m_open.empty())
      if (auto saved = save(); !saved)
        return fail(saved.error());
    json &keys = (*store.value())[std::string(k_root)];
    json *existing = find_member(keys, full);
    if (existing) {
      full = canonical_name(keys, full);
    } else {
      // Parents exist as keys of their own, as in the registry.
      std::size_t cut = 0;
      while ((cut = full.find('\\', cut + 1)) != std::string::npos)
        if (!find_member(keys, full.substr(0, cut)))
          keys[full.substr(0, cut)] = json::object();
      keys[full] = json::object();
      m_dirty = true;
    }
    registry_key id = ++m_next;
    m_open.emplace(id, full);
    return id;
  }

  result<void> set_string(registry_key key, std::string_view name,
                          std::string_view value) override {
    std::lock_guard lock(m_mutex);
    auto it = m_open.find(key);
    if (it == m_open.end())
      return fail(os_error_text(EBADF));
    auto store = load();
    if (!store)
      return fail(store.error());
    json &keys = (*store.value())[std::string(k_root)];
    json *values = find_member(keys, it->second);
    if (!values) {
      keys[it->second] = json::object();
      values = &keys[it->second];
    }
    json *old = find_member(*values, name);
    if (old && old->is_string() && *old == value)
      return {};
    if (old)
      *old = std::string(value);
    else
      (*values)[std::string(name)] = std::string(value);
    m_dirty = true;
    return {};
  }

  // Writing the file for every value is slow on journaling file systems;
  // changes are written when the last open key closes.
  void close_key(registry_key key) override {
    std::lock_guard lock(m_mutex);
    m_open.erase(key);
    if (m_open.empty() && m_dirty)
      (void)save();
  }

  std::optional<std::string> read_string(std::string_view path,
                                         std::string_view name) const override {
    std::lock_guard lock(m_mutex);
    auto store = load();
    if (!store)
      return std::nullopt;
    return read_in(*store.value(), path, name);
  }

  result<std::string> executable_text() const override {
    std::string buf(PATH_MAX, '\0');
    for (;;) {
      ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
      if (n < 0)
        return fail(os_error_text(errno));
      if (static_cast<std::size_t>(n) < buf.size()) {
        buf.resize(static_cast<std::size_t>(n));
        return buf;
      }
      buf.resize(buf.size() * 2);
    }
  }

  std::optional<std::string>
  handler_executable(std::string_view ext) const override {
    std::lock_guard lock(m_mutex);
    auto store = load();
    if (!store)
      return std::nullopt;
    const json &s = *store.value();
    std::string dotted = "." + std::string(ext);
    auto prog_id = read_in(s,
                           "Software\\Microsoft\\Windows\\CurrentVersion\\"
                           "Explorer\\FileExts\\" +
                               dotted + "\\UserChoice",
                           "ProgId");
    if (!prog_id || prog_id->empty())
      prog_id = read_in(s, "Software\\Classes\\" + dotted, "");
    if (!prog_id || prog_id->empty())
      return std::nullopt;
    auto command =
        read_in(s, "Software\\Classes\\" + *prog_id + "\\shell\\open\\command", "");
    if (!command)
      return std::nullopt;
    std::string program = command_program(*command);
    if (program.empty() || utf16_units(program) > k_max_units)
      return std::nullopt;
    return program;
  }

  void notify_associations_changed() override {
    std::lock_guard lock(m_mutex);
    auto store = load();
    if (!store)
      return;
    json &shell = (*store.value())["shell"];
    if (!shell.is_object())
      shell = json::object();
    shell["associationsChanged"] = shell.value("associationsChanged", 0) + 1;
    (void)save();
  }

  result<void> open_address(std::string_view address) override {
    std::lock_guard lock(m_mutex);
    auto store = load();
    if (!store)
      return fail(store.error());
    json &shell = (*store.value())["shell"];
    if (!shell.is_object())
      shell = json::object();
    json &opened = shell["opened"];
    if (!opened.is_array())
      opened = json::array();
    opened.push_back(std::string(address));
    return save();
  }

private:
  static std::optional<std::string> read_in(const json &store,
                                            std::string_view path,
                                            std::string_view name) {
    auto keys = store.find(k_root);
    if (keys == store.end() || !keys->is_object())
      return std::nullopt;
    for (auto it = keys->begin(); it != keys->end(); ++it) {
      if (!same_name(it.key(), path) || !it->is_object())
        continue;
      for (auto v = it->begin(); v != it->end(); ++v)
        if (same_name(v.key(), name) && v->is_string())
          return v->get<std::string>();
      return std::nullopt;
    }
    return std::nullopt;
  }

  static std::string canonical_name(const json &keys, std::string_view name) {
    for (auto it = keys.begin(); it != keys.end(); ++it)
      if (same_name(it.key(), name))
        return it.key();
    return std::string(name);
  }

  static result<std::string> file_path() {
    auto folder = app_data_folder();
    if (!folder)
      return fail(os_error_text(ENOENT));
    return (*folder / "registry.json").string();
  }

  struct file_stamp {
    std::string path;
    bool exists = false;
    std::int64_t mtime_ns = 0;
    std::int64_t size = 0;
    bool operator==(const file_stamp &) const = default;
  };

  static file_stamp stamp_of(const std::string &path) {
    file_stamp out{path};
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
      out.exists = true;
      out.mtime_ns = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
      out.size = st.st_size;
    }
    return out;
  }

  // The whole store, read again only when the file changed since this
  // process last read or wrote it; a missing or unreadable file is empty.
  result<json *> load() const {
    auto path = file_path();
    if (!path)
      return fail(path.error());
    file_stamp now = stamp_of(path.value());
    if (!m_dirty && (!m_stamp || !(*m_stamp == now))) {
      m_store = json::object();
      if (auto text = read_at_most(path.value(), 64u << 20)) {
        json parsed = json::parse(text.value(), nullptr, false);
        if (parsed.is_object())
          m_store = std::move(parsed);
      }
      m_stamp = now;
    }
    if (!m_store.contains(k_root) || !m_store[std::string(k_root)].is_object())
      m_store[std::string(k_root)] = json::object();
    return &m_store;
  }

  // Written beside and renamed over, so a reader never sees half a file.
  result<void> save() const {
    auto path = file_path();
    if (!path)
      return fail(path.error());
    m_stamp.reset();
    auto folder = app_data_folder();
    if (auto made = make_folders(folder->string()); !made)
      return made;
    std::string temp = path.value() + ".tmp-" + std::to_string(::getpid());
    if (auto written = write_file(temp, m_store.dump(1)); !written)
      return written;
    if (std::rename(temp.c_str(), path.value().c_str()) != 0) {
      int err = errno;
      ::unlink(temp.c_str());
      return fail(os_error_text(err));
    }
    m_stamp = stamp_of(path.value());
    m_dirty = false;
    return {};
  }

  mutable std::mutex m_mutex;
  mutable json m_store;
  mutable std::optional<file_stamp> m_stamp;
  mutable bool m_dirty = false; ///< changes not yet written
  std::map<registry_key, std::string> m_open;
  registry_key m_next = 0;
};

} // namespace

default_apps_system &system_default_apps() {
  static posix_default_apps system;
  return system;
}

} // namespace quillfern::platform
