#include "scratch_parts.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>

#include "part_names.hpp"
#include "platform/file_system.hpp"
#include "platform/path_text.hpp"
#include "platform/process.hpp"
#include "platform/utf8_text.hpp"

namespace quillfern::docs {

namespace {

namespace fs = std::filesystem;

// The process id of a "<pid>-<n>" folder name.
std::optional<std::uint32_t> folder_process(std::string_view name) {
  std::size_t dash = name.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 == name.size())
    return std::nullopt;
  std::uint32_t pid = 0;
  std::uint64_t n = 0;
  const char *end = name.data() + name.size();
  auto a = std::from_chars(name.data(), name.data() + dash, pid);
  auto b = std::from_chars(name.data() + dash + 1, end, n);
  if (a.ptr != name.data() + dash || a.ec != std::errc() || b.ptr != end ||
      b.ec != std::errc())
    return std::nullopt;
  return pid;
}

fs::path to_path(std::string_view utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string from_path(const fs::path &p) {
  std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}

std::string fold_case(std::string s) {
  return platform::windows_paths ? platform::lower_case(s) : s;
}

bool is_inside(const fs::path &path, const fs::path &root) {
  fs::path rel = to_path(fold_case(from_path(path)))
                     .lexically_relative(to_path(fold_case(from_path(root))));
  if (rel.empty() || rel == ".")
    return false;
  return from_path(*rel.begin()) != "..";
}

bool is_program_kind(std::string_view ext) {
  static constexpr std::array kinds = {
      "exe", "com", "scr", "bat", "cmd", "ps1",      "vbs", "vbe",
      "js",  "jse", "wsf", "wsh", "hta", "msi",      "msp", "lnk",
      "url", "reg", "jar", "cpl", "pif", "appref-ms"};
  if (std::find(kinds.begin(), kinds.end(), ext) != kinds.end())
    return true;
  return !platform::windows_paths && (ext == "sh" || ext == "desktop");
}

} // namespace

std::string scratch_root() {
  return platform::join_path(platform::temp_folder(), "quillfern-parts");
}

void clean_scratch_root(const std::string &root) {
  const std::uint32_t self = platform::process_id();
  for (const std::string &entry : platform::folder_entries(root)) {
    // Our own id can only be on folders of an earlier process: this runs
    // before this process saves its first part.
    auto pid = folder_process(entry);
    if (pid && *pid != self && platform::process_alive(*pid))
      continue;
    platform::remove_tree(platform::join_path(root, entry));
  }
}

result<std::string> part_store::write(std::string_view bytes,
                                      std::string_view name) {
  const std::string root = scratch_root();
  std::call_once(m_cleaned, [&] { clean_scratch_root(root); });
  const std::uint64_t n = m_counter.fetch_add(1);
  const std::string folder = platform::join_path(
      root, std::to_string(platform::process_id()) + "-" + std::to_string(n));
  if (auto made = platform::make_folders(folder); !made)
    return fail("Could not make a folder for the file. " + made.error());
  const std::string file = platform::join_path(folder, clean_part_name(name));
  if (auto written = platform::write_file(file, bytes); !written)
    return fail("Could not save the file. " + written.error());
  if (auto marked = platform::mark_downloaded(file); !marked) {
    // Unmarked, the system would start it without a warning.
    platform::remove_tree(file);
    return fail("Could not save the file. " + marked.error());
  }
  return platform::utf8_lossy(file);
}

part_store &process_parts() {
  static part_store store;
  return store;
}

std::optional<std::string> refuse_scratch_launch(std::string_view path) {
  const fs::path root = to_path(scratch_root());
  const fs::path target = to_path(path);
  std::error_code ec;
  fs::path real_root = fs::weakly_canonical(root, ec);
  if (ec)
    real_root = root.lexically_normal();
  fs::path real_target = fs::weakly_canonical(target, ec);
  if (ec)
    real_target = target.lexically_normal();
  if (!is_inside(target.lexically_normal(), root.lexically_normal()) &&
      !is_inside(real_target, real_root))
    return std::nullopt;

  // Windows drops trailing dots and spaces: "run.exe. " starts run.exe.
  std::string name(platform::path_name(path));
  while (!name.empty() && (name.back() == '.' || name.back() == ' '))
    name.pop_back();
  const std::string ext = platform::lower_case(platform::path_extension(name));
  if (!is_program_kind(ext) && !platform::has_execute_bit(std::string(path)))
    return std::nullopt;
  return "This file was taken out of a document and could be a program, so "
         "it is not opened.";
}

} // namespace quillfern::docs
