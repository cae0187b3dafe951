#include "config/window_icon.hpp"

#include <gtest/gtest.h>

#include "config/config.hpp"

using namespace quillfern::config;

namespace {

struct pixel {
  int r, g, b, a;
};

pixel at(const quillfern::shell::rgba_image &icon, double fx, double fy) {
  int x = static_cast<int>(fx * icon.width), y = static_cast<int>(fy * icon.height);
  const unsigned char *p = &icon.pixels[(static_cast<std::size_t>(y) * icon.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

} // namespace

TEST(window_icon, the_program_carries_its_own_icon_as_rgba) {
  auto icon = load_window_icon();
  ASSERT_GE(icon.width, 16);
  ASSERT_EQ(icon.width, icon.height);
  ASSERT_EQ(icon.pixels.size(), static_cast<std::size_t>(icon.width) * icon.height * 4);

  // Transparent outside the rounded tile, the coral accent on the tile, a
  // white page on it: red and blue in their places, not swapped.
  pixel corner = at(icon, 0.0, 0.0);
  EXPECT_LT(corner.a, 16);
  pixel tile = at(icon, 0.09, 0.5);
  EXPECT_GT(tile.a, 240);
  EXPECT_GT(tile.r, tile.b + 80) << tile.r << "," << tile.g << "," << tile.b;
  pixel page = at(icon, 0.4, 0.22);
  EXPECT_GT(page.a, 240);
  EXPECT_GT(page.r, 230);
  EXPECT_GT(page.b, 230);
}

TEST(window_icon, the_record_holds_it_at_the_system_size) {
  auto record = build_record();
  auto icon = load_window_icon();
  EXPECT_EQ(record.icon.width, icon.width);
  EXPECT_EQ(record.icon.pixels, icon.pixels);
#if !defined(_WIN32)
  // No icon size is reported here.
  EXPECT_EQ(icon.width, default_icon_size);
#endif
}
