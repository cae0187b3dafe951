// Linux forms of the page origins, local-file addresses and opened paths.
#include "shell/tests/page_forms_checks.hpp"

using namespace quillfern::shell;
using namespace quillfern::shell::page_forms;

namespace {

TEST(page_forms, origins) {
  check_origins({"app://localhost", "asset://localhost/", "ipc://localhost/"});
}

TEST(page_forms, asset_paths) {
  check_asset_paths({
      {"asset://localhost/%2Fhome%2Fann%2Fa.txt", "/home/ann/a.txt"},
      {"asset://localhost/%2Fhome%2Fann%2Fa%20b.mp4?v=1700000000000", "/home/ann/a b.mp4"},
      {"asset://localhost/%2Ftmp%2F%C3%A9t%C3%A9.png#frag", "/tmp/\xC3\xA9t\xC3\xA9.png"},
      {"/%2Fvar%2Fx.bin", "/var/x.bin"},
      {"asset://localhost/home/ann/plain.txt", "/home/ann/plain.txt"},
      {"asset://localhost/%2Fa%25b", "/a%b"},
      // a Windows-looking name is a file name under "/" here
      {"asset://localhost/C%3A%5Cx.txt", "/C:\\x.txt"},
  });
}

TEST(page_forms, media_paths) {
  check_media_paths({
      {"/5f1c0ffee/%2Fhome%2Fann%2Fclip.webm", "/home/ann/clip.webm"},
      {"/5f1c0ffee/%2Fhome%2Fann%2Fa%20b.mp3?v=17", "/home/ann/a b.mp3"},
  });
}

TEST(page_forms, bridge_origin) {
  check_bridge_origins({
      {"app://localhost", bridge_verdict::answer},
      {"http://app.localhost", bridge_verdict::refuse},
      {"app://localhost/", bridge_verdict::refuse},
  });
}

TEST(page_forms, opened_paths) {
  check_opened_paths({
      {"/home/a/b.docx", "path /home/a/b.docx", "null"},
      {"/tmp/quillfern-parts/0/run.sh", "", "!This file cannot be opened from here."},
      {"C:\\Users\\a.docx", "", "!Not allowed to open path C:\\Users\\a.docx"},
      {"", "", "!Not allowed to open path "},
  });
}

TEST(page_forms, pop_out_pages) {
  check_pop_out_pages({
      {"app://localhost/index.html", "index.html"},
      {"app://localhost/", "index.html"},
      {"http://app.localhost/index.html", ""},
      {"app://localhostx/index.html", ""},
  });
}

} // namespace
