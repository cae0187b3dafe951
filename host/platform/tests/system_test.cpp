#include "platform/system.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "platform/file_system.hpp"
#include "platform/tests/temp_dir.hpp"

namespace quillfern::platform {
namespace {

using quillfern::testing::read_all;
using quillfern::testing::temp_dir;

TEST(system, random_bytes_differ_between_calls) {
  unsigned char a[32] = {0}, b[32] = {0};
  ASSERT_TRUE(random_bytes(a, sizeof a));
  ASSERT_TRUE(random_bytes(b, sizeof b));
  EXPECT_FALSE(std::equal(std::begin(a), std::end(a), std::begin(b)));
}

TEST(system, a_new_file_is_made_once_and_never_replaced) {
  temp_dir dir;
  const std::string path = dir / "crash.json";
  ASSERT_TRUE(write_new_file(path, "first"));
  auto second = write_new_file(path, "second");
  ASSERT_FALSE(second);
  EXPECT_NE(second.error().find(" (os error "), std::string::npos) << second.error();
  EXPECT_EQ(read_all(path), "first");
  EXPECT_FALSE(write_new_file(dir / "missing/crash.json", "x"));
}

TEST(system, the_stack_names_its_frames) {
  auto frames = capture_stack(50);
  ASSERT_FALSE(frames.empty());
  EXPECT_LE(frames.size(), 60u);
  for (const auto &f : frames)
    EXPECT_FALSE(f.function.empty());
}

TEST(system, os_name_is_one_of_ours) {
  EXPECT_TRUE(os_name() == "windows" || os_name() == "linux") << os_name();
}

} // namespace
} // namespace quillfern::platform
