// Lexical path normalisation, POSIX and Windows forms: fields path and
// working folder. A normal path is its own normal form and keeps its kind.

#include "fuzz_input.hpp"
#include "platform/path_text.hpp"

using namespace quillfern;
using platform::lexically_normal;

namespace {

bool is_full(std::string_view p, bool windows) {
  return windows ? platform::is_full_path_windows(p) : platform::is_full_path_posix(p);
}

void check_normal(std::string_view path, bool windows) {
  std::string once = lexically_normal(path, windows);
  QF_FUZZ_CHECK(!once.empty(), "an empty normal form");
  QF_FUZZ_CHECK(lexically_normal(once, windows) == once, "normalising twice changes the path");
  QF_FUZZ_CHECK(is_full(once, windows) == is_full(path, windows),
                "normalising changes whether the path is full");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  auto f = fuzz::fields(fuzz::as_text(data, size), 2);
  for (bool windows : {false, true}) {
    check_normal(f[0], windows);
    std::string joined = platform::absolute_against(f[0], f[1], windows);
    check_normal(joined, windows);
    // A working folder is a drive's or the POSIX root's ("\\" alone names
    // no share).
    bool folder = windows ? f[1].size() >= 3 && f[1][1] == ':' && platform::is_full_path_windows(f[1])
                          : platform::is_full_path_posix(f[1]);
    if (folder)
      QF_FUZZ_CHECK(is_full(joined, windows), "joined to a full folder but not full");
    if (auto parent = platform::parent_folder(f[0], windows))
      QF_FUZZ_CHECK(parent->size() < f[0].size(), "a parent as long as its path");
  }
  (void)platform::path_name(f[0]);
  (void)platform::path_extension(f[0]);
  return 0;
}
