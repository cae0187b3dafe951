// Windows forms of the page origins, local-file addresses and opened paths.
#include "shell/tests/page_forms_checks.hpp"

using namespace quillfern::shell;
using namespace quillfern::shell::page_forms;

namespace {

TEST(page_forms, origins) {
  check_origins({"http://app.localhost", "http://asset.localhost/", "http://ipc.localhost/"});
}

TEST(page_forms, asset_paths) {
  check_asset_paths({
      {"http://asset.localhost/C%3A%5CUsers%5Cann%5Ca.txt", "C:\\Users\\ann\\a.txt"},
      {"http://asset.localhost/C%3A%5CUsers%5Cann%5Ca%20b.mp4?v=1700000000000",
       "C:\\Users\\ann\\a b.mp4"},
      {"http://asset.localhost/d%3A%5C%C3%A9t%C3%A9.png#frag", "d:\\\xC3\xA9t\xC3\xA9.png"},
      {"http://asset.localhost/C%3A%2FUsers%2Fa.txt", "C:/Users/a.txt"},
      {"http://asset.localhost/C:/Users/plain.txt", "C:/Users/plain.txt"},
      {"http://asset.localhost/%5C%5Cserver%5Cshare%5Ca.pdf", "\\\\server\\share\\a.pdf"},
      {"/C%3A%5Cvar%5Cx.bin", "C:\\var\\x.bin"},
      {"http://asset.localhost/C%3A%5Ca%25b", "C:\\a%b"},
      // no drive or share: names no file (never one under the current folder)
      {"http://asset.localhost/%2Fhome%2Fann%2Fa.txt", ""},
      {"http://asset.localhost/a.txt", ""},
      {"http://asset.localhost/C%3Aa.txt", ""},
      {"http://asset.localhost/%5Ca.txt", ""},
  });
}

TEST(page_forms, media_paths) {
  check_media_paths({
      {"/5f1c0ffee/C%3A%5Cm%5Cclip.webm", "C:\\m\\clip.webm"},
      {"/5f1c0ffee/%2Fm%2Fclip.webm", ""},
  });
}

TEST(page_forms, bridge_origin) {
  check_bridge_origins({
      {"http://app.localhost", bridge_verdict::answer},
      {"app://localhost", bridge_verdict::refuse},
      {"https://app.localhost", bridge_verdict::refuse},
      {"http://app.localhost:8080", bridge_verdict::refuse},
      {"http://app.localhost.evil", bridge_verdict::refuse},
  });
}

TEST(page_forms, opened_paths) {
  check_opened_paths({
      {"C:\\Users\\a\\b.docx", "path C:\\Users\\a\\b.docx", "null"},
      {"d:/work/b.pdf", "path d:/work/b.pdf", "null"},
      {"\\\\server\\share\\b.docx", "path \\\\server\\share\\b.docx", "null"},
      {"C:\\Users\\a\\AppData\\Local\\Temp\\quillfern-parts\\0\\run.bat", "",
       "!This file cannot be opened from here."},
      {"/home/a/b.docx", "", "!Not allowed to open path /home/a/b.docx"},
      {"C:b.docx", "", "!Not allowed to open path C:b.docx"},
      {"\\b.docx", "", "!Not allowed to open path \\b.docx"},
      {"", "", "!Not allowed to open path "},
  });
}

TEST(page_forms, pop_out_pages) {
  check_pop_out_pages({
      {"http://app.localhost/index.html", "index.html"},
      {"http://app.localhost/", "index.html"},
      {"app://localhost/index.html", ""},
      {"http://app.localhostx/index.html", ""},
  });
}

} // namespace
