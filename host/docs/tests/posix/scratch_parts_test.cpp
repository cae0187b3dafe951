#include "docs/scratch_parts.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

#include "docs/document_commands.hpp"
#include "docs/tests/command_call.hpp"
#include "platform/process.hpp"
#include "platform/tests/temp_dir.hpp"

namespace quillfern::docs {
namespace {

namespace fs = std::filesystem;
using quillfern::testing::read_all;
using quillfern::testing::temp_dir;

const std::string pid = std::to_string(platform::process_id());

std::string part_path(const temp_dir &dir, int n, std::string_view name) {
  return dir.path() + "/quillfern-parts/" + pid + "-" + std::to_string(n) +
         "/" + std::string(name);
}

struct save_case {
  std::optional<std::string> header;
  std::string file_name;
};

TEST(save_part, names_from_the_header) {
  temp_dir dir;
  shell::command_table table;
  register_document_commands(table);
  const save_case cases[] = {
      // [x-name header, saved file name]
      {"..%2F..%5Cevil%3F.txt", "evil.txt"},
      {std::nullopt, "file"},
      {"...", "file"},
      {"a%zzb", "a%zzb"},
      {"caf%C3%A9.txt", "caf\xC3\xA9.txt"},
      {"caf\xC3\xA9.txt", "file"},
      {"nul.txt", "_nul.txt"},
  };
  for (const auto &c : cases) {
    shell::request req;
    req.name = "save_part";
    req.body = shell::bytes{'h', 'i', 0, 1};
    if (c.header)
      req.headers["x-name"] = *c.header;
    auto r = quillfern::testing::call(table, req);
    ASSERT_TRUE(r) << r.error();
    const std::string saved = r.value().get<std::string>();
    // The folder number depends on earlier saves of this process.
    fs::path p(saved);
    EXPECT_EQ(p.filename().string(), c.file_name);
    EXPECT_EQ(p.parent_path().parent_path().string(),
              dir.path() + "/quillfern-parts");
    EXPECT_TRUE(p.parent_path().filename().string().starts_with(pid + "-"));
    EXPECT_EQ(read_all(saved), std::string("hi\0\1", 4));
  }
}

TEST(save_part, folders_count_up_and_keep_equal_names_apart) {
  temp_dir dir;
  part_store store;
  for (int n = 0; n < 3; ++n) {
    auto r = store.write(std::to_string(n), "same.txt");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r.value(), part_path(dir, n, "same.txt"));
  }
  for (int n = 0; n < 3; ++n)
    EXPECT_EQ(read_all(part_path(dir, n, "same.txt")), std::to_string(n));
  EXPECT_EQ(fs::status(part_path(dir, 0, "")).permissions() & fs::perms::all,
            fs::perms::owner_all);
}

TEST(save_part, failures_still_take_a_number) {
  temp_dir dir;
  part_store store;
  // The scratch root is a file: no folder can be made in it.
  dir.write("quillfern-parts", "in the way");
  auto first = store.write("x", "a.txt");
  ASSERT_FALSE(first);
  EXPECT_EQ(
      first.error(),
      "Could not make a folder for the file. Not a directory (os error 20)");
  fs::remove(dir / "quillfern-parts");

  // The target name is taken by a folder.
  fs::create_directories(part_path(dir, 1, "a.txt"));
  auto second = store.write("x", "a.txt");
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(),
            "Could not save the file. Is a directory (os error 21)");

  EXPECT_EQ(store.write("x", "a.txt").value(), part_path(dir, 2, "a.txt"));
}

TEST(save_part, first_save_removes_only_parts_of_ended_processes) {
  temp_dir dir;
  const std::string root = dir / "quillfern-parts";
  const std::string parent = std::to_string(::getppid());
  dir.write("quillfern-parts/999999999-0/old.txt", "ended");
  dir.write("quillfern-parts/" + pid + "-7/reused.txt", "same id, earlier run");
  dir.write("quillfern-parts/" + parent + "-3/shown.txt", "still running");
  dir.write("quillfern-parts/stray.txt", "not a part folder");
  dir.write("quillfern-parts/0-1/x", "no such process");
  std::string outside = dir.write("outside/keep.txt", "keep");
  fs::create_directory_symlink(dir / "outside", root + "/999999998-0");

  part_store store;
  ASSERT_TRUE(store.write("a", "a.txt"));
  std::vector<std::string> left;
  for (const auto &e : fs::directory_iterator(root))
    left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  std::vector<std::string> want = {parent + "-3", pid + "-0"};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(left, want);
  EXPECT_EQ(read_all(outside), "keep");

  // Later saves of the run delete nothing.
  dir.write("quillfern-parts/999999999-0/old.txt", "ended");
  ASSERT_TRUE(store.write("b", "b.txt"));
  EXPECT_TRUE(fs::exists(root + "/999999999-0/old.txt"));
  EXPECT_TRUE(fs::exists(part_path(dir, 0, "a.txt")));
}

TEST(save_part, concurrent_saves_get_distinct_folders) {
  temp_dir dir;
  part_store store;
  std::vector<std::thread> threads;
  std::vector<std::string> paths(8);
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&, i] { paths[i] = store.write("x", "p").value(); });
  for (auto &t : threads)
    t.join();
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(std::unique(paths.begin(), paths.end()), paths.end());
  for (const auto &p : paths)
    EXPECT_EQ(read_all(p), "x");
}

struct launch_case {
  std::string path; // relative to the temporary folder
  bool refused;
};

TEST(refuse_scratch_launch, programs_inside_the_scratch_root) {
  temp_dir dir;
  const std::string root = dir / "quillfern-parts";
  std::string runnable = dir.write("quillfern-parts/1-0/tool", "#!/bin/sh\n");
  fs::permissions(runnable, fs::perms::owner_exec, fs::perm_options::add);
  fs::create_directory_symlink(root, dir / "alias");
  const launch_case cases[] = {
      // [path under the temporary folder, refused]
      {"quillfern-parts/1-0/setup.exe", true},
      {"quillfern-parts/1-0/SETUP.EXE", true},
      {"quillfern-parts/1-0/run.exe. ", true},
      {"quillfern-parts/1-0/a.Bat", true},
      {"quillfern-parts/1-0/x.ps1", true},
      {"quillfern-parts/1-0/x.appref-ms", true},
      {"quillfern-parts/1-0/x.jar", true},
      {"quillfern-parts/1-0/x.sh", true},
      {"quillfern-parts/1-0/x.desktop", true},
      {"quillfern-parts/1-0/tool", true},
      {"quillfern-parts/1-0/../2-0/x.lnk", true},
      {"alias/1-0/x.exe", true},
      {"quillfern-parts/1-0/report.pdf", false},
      {"quillfern-parts/1-0/exe", false},
      {"quillfern-parts/1-0/x.exe.txt", false},
      {"elsewhere/setup.exe", false},
      {"quillfern-parts-other/setup.exe", false},
      {"quillfern-parts/../setup.exe", false},
  };
  for (const auto &c : cases) {
    auto r = refuse_scratch_launch(dir / c.path);
    EXPECT_EQ(r.has_value(), c.refused) << c.path;
    if (r) {
      EXPECT_EQ(*r, "This file was taken out of a document and could be a "
                    "program, so it is not opened.");
    }
  }
}

} // namespace
} // namespace quillfern::docs
