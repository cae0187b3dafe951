// Launch files from the command line (arguments cut at NUL bytes), run in a
// folder with a file, a folder, a "-" file and links; and the Windows
// command line that starts other programs, read back by the C run time's
// rules.

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "fuzz_input.hpp"
#include "lib/launch_files.hpp"
#include "platform/file_system.hpp"
#include "platform/path_text.hpp"
#include "platform/process.hpp"
#include "platform/utf8_text.hpp"

using namespace quillfern;

namespace {

std::vector<std::string> split_all(std::string_view text) {
  std::vector<std::string> out;
  while (true) {
    std::size_t nul = text.find('\0');
    out.emplace_back(text.substr(0, nul));
    if (nul == std::string_view::npos)
      return out;
    text.remove_prefix(nul + 1);
  }
}

// How the Microsoft C run time cuts a command line into arguments: blanks
// and tabs separate; 2n backslashes before a quote give n and toggle
// quoting, 2n+1 give n and a literal quote; "" inside quotes is a quote.
std::vector<std::string> crt_split(std::string_view line) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
      ++i;
    if (i == line.size())
      return out;
    std::string arg;
    bool quoted = false;
    while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      std::size_t slashes = 0;
      while (i < line.size() && line[i] == '\\')
        ++slashes, ++i;
      if (i < line.size() && line[i] == '"') {
        arg.append(slashes / 2, '\\');
        if (slashes % 2) {
          arg += '"';
        } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          arg += '"';
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        arg.append(slashes, '\\');
        if (slashes == 0 && i < line.size())
          arg += line[i++];
      }
    }
    out.push_back(std::move(arg));
  }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  char folder[] = "/tmp/quillfern-fuzz-XXXXXX";
  if (!::mkdtemp(folder) || ::chdir(folder) != 0)
    std::abort();
  std::filesystem::create_directory("dir");
  for (const char *name : {"a.txt", "-dash", "dir/b.txt"})
    std::ofstream(name) << "x";
  std::filesystem::create_symlink("a.txt", "link");
  std::filesystem::create_symlink("missing", "dangling");
  std::filesystem::create_directory_symlink("dir", "dirlink");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  std::vector<std::string> args = split_all(fuzz::as_text(data, size));
  auto files = collect_launch_files(args);
  QF_FUZZ_CHECK(files.size() + 1 <= std::max<std::size_t>(args.size(), 1), "more files than arguments");
  for (const auto &file : files) {
    QF_FUZZ_CHECK(platform::is_valid_utf8(file), "a launch file that is not text");
    QF_FUZZ_CHECK(platform::is_full_path(file), "a launch file that is not full");
    QF_FUZZ_CHECK(platform::lexically_normal(file) == file, "a launch file that is not normal");
    auto meta = platform::metadata(file);
    QF_FUZZ_CHECK(meta && meta.value().kind == platform::file_kind::file, "a launch file that is no file");
  }

  std::vector<std::string> rest(args.begin() + 1, args.end());
  std::vector<std::string> want = {"prog"};
  want.insert(want.end(), rest.begin(), rest.end());
  QF_FUZZ_CHECK(crt_split(platform::windows_command_line("prog", rest)) == want,
                "a quoted command line reads back as other arguments");
  return 0;
}
