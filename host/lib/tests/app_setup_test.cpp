/*
 * Runs setup_app against a fake shell that records windows and events in memory. Each test fills
 * an app_state with window entries and arguments, runs the setup, then compares what the fake
 * recorded with what state.opened hands out. The launch-file tests use real files in a folder that
 * the fixture makes and removes around each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "lib/app.hpp"

using namespace quillfern;

namespace {

class fake_shell : public shell::app_shell {
public:
  std::vector<shell::window_spec> created;
  std::vector<std::pair<std::string, shell::json>> emitted;
  std::string refuse; ///< creation error, when set

  // A refused window is not recorded, so created holds just the windows that were made.
  result<void> create_window(const shell::window_spec &spec) override {
    if (!refuse.empty())
      return fail(refuse);
    created.push_back(spec);
    return {};
  }
  bool has_window(std::string_view label) const override {
    for (const auto &w : created)
      if (w.label == label)
        return true;
    return false;
  }
  void emit(std::string_view event, const shell::json &payload) override {
    emitted.emplace_back(std::string(event), payload);
  }
  bool emit_to(std::string_view, std::string_view, const shell::json &) override {
    return true;
  }
  void request_exit(int) override {}
  // Runs the callback at once on the caller's thread, so its effects are visible on return and no
  // main loop is needed.
  void post_to_main(std::function<void()> fn) override { fn(); }
};

shell::window_spec window(std::string label) {
  shell::window_spec w;
  w.label = std::move(label);
  w.title = "Quillfern";
  w.width = 1040;
  w.height = 720;
  w.min_width = 640;
  w.min_height = 420;
  // With create off, the tests also show that the main window is made regardless of this flag.
  w.create = false;
  return w;
}

class app_setup : public ::testing::Test {
protected:
  std::filesystem::path dir;
  void SetUp() override {
    // The test's name is part of the path, so the cleanup of one test cannot remove the folder of
    // another in this fixture.
    dir = std::filesystem::temp_directory_path() /
          ("quillfern-setup-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
           "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string file(const std::string &name) {
    auto p = dir / name;
    // The unnamed stream closes at the end of this statement, so the file is on disk before its
    // path is returned.
    std::ofstream(p) << "x";
    return p.string();
  }
};

TEST_F(app_setup, creates_the_main_entry_unchanged_and_nothing_else) {
  fake_shell shell;
  app_state state;
  // The main entry stands second, so choosing the window by position instead of by label would
  // fail here.
  state.record.windows = {window("other"), window("main")};
  state.args = {"quillfern"};
  ASSERT_TRUE(setup_app(shell, state).ok());
  ASSERT_EQ(shell.created.size(), 1u);
  const auto &w = shell.created[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.page, "index.html");
  EXPECT_EQ(w.width, 1040);
  EXPECT_EQ(w.min_height, 420);
  // No launch files: no event, nothing to take.
  EXPECT_TRUE(shell.emitted.empty());
  EXPECT_TRUE(state.opened.take().empty());
}

TEST_F(app_setup, without_a_main_entry_succeeds_without_a_window) {
  fake_shell shell;
  app_state state;
  state.record.windows = {window("other")};
  state.args = {"quillfern"};
  EXPECT_TRUE(create_main_window(shell, state.record).ok());
  EXPECT_TRUE(setup_app(shell, state).ok());
  EXPECT_TRUE(shell.created.empty());
}

TEST_F(app_setup, launch_files_are_kept_in_order_and_announced_once) {
  fake_shell shell;
  app_state state;
  state.record.windows = {window("main")};
  std::string a = file("a.txt"), b = file("b.md");
  // The flag and the folder are dropped and the repeated file is kept, so the five arguments after
  // the program name leave a, b, a.
  state.args = {"quillfern", "--automation", a, dir.string(), b, a};
  ASSERT_TRUE(setup_app(shell, state).ok());
  // Three files still give one event, and its payload is null: the paths themselves are fetched
  // through take.
  ASSERT_EQ(shell.emitted.size(), 1u);
  EXPECT_EQ(shell.emitted[0].first, "files-opened");
  EXPECT_TRUE(shell.emitted[0].second.is_null());
  EXPECT_EQ(state.opened.take(), (std::vector<std::string>{a, b, a}));
}

TEST_F(app_setup, a_window_that_cannot_be_made_fails_the_setup_first) {
  fake_shell shell;
  shell.refuse = "Could not make the window.";
  app_state state;
  state.record.windows = {window("main")};
  state.args = {"quillfern", file("a.txt")};
  auto r = setup_app(shell, state);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Could not make the window.");
  // The launch file exists, so the empty event list and empty take show that the setup stopped at
  // the window, before files were stored or announced.
  EXPECT_TRUE(shell.emitted.empty());
  EXPECT_TRUE(state.opened.take().empty());
}

} // namespace
