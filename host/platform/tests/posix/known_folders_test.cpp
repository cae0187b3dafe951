#include "platform/known_folders.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace quillfern::platform;

namespace {

// Sets or clears an environment variable for one scope.
class scoped_env {
public:
  scoped_env(const char *name, const char *value) : m_name(name) {
    if (const char *old = std::getenv(name))
      m_old = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~scoped_env() {
    if (m_old)
      ::setenv(m_name, m_old->c_str(), 1);
    else
      ::unsetenv(m_name);
  }

private:
  const char *m_name;
  std::optional<std::string> m_old;
};

struct folder_case {
  const char *xdg;  // nullptr: unset
  const char *home; // nullptr: unset
  const char *want; // nullptr: taken from the password database
};

} // namespace

TEST(known_folders, app_data_follows_the_xdg_rules) {
  const folder_case cases[] = {
      {"/data/x", "/home/a", "/data/x/com.corvalent.quillfern"},
      {nullptr, "/home/a", "/home/a/.local/share/com.corvalent.quillfern"},
      {"", "/home/a", "/home/a/.local/share/com.corvalent.quillfern"},
      // relative values are ignored
      {"rel/data", "/home/a", "/home/a/.local/share/com.corvalent.quillfern"},
      {"/data/x", nullptr, "/data/x/com.corvalent.quillfern"},
      // no HOME: the password database's home folder
      {nullptr, nullptr, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " " +
                 (c.home ? c.home : "(unset)"));
    scoped_env xdg("XDG_DATA_HOME", c.xdg);
    scoped_env home("HOME", c.home);
    auto got = app_data_folder();
    ASSERT_TRUE(got.has_value());
    if (c.want) {
      EXPECT_EQ(got->string(), c.want);
    } else {
      EXPECT_TRUE(got->is_absolute());
      EXPECT_EQ(got->parent_path().filename(), "share");
    }
  }
}
