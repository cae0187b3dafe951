#include <gtest/gtest.h>

#include "platform/page_origins.hpp"
#include "platform/path_text.hpp"

using namespace quillfern::platform;

namespace {

// The shell's checks and the path helpers agree on what names a file.
TEST(page_origins, absolute_paths_match_path_text) {
  const std::string_view cases[] = {
      "/", "/home/a", "//srv/share", "C:\\x", "C:/x", "c:\\", "C:", "C:x",
      "\\\\server\\share\\a", "\\\\?\\C:\\x", "\\x", "x", "", ".\\x", "1:\\x",
  };
  for (std::string_view path : cases)
    EXPECT_EQ(is_absolute_path(path), is_full_path(path)) << path;
}

} // namespace
