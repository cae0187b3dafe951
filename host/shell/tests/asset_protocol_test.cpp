#include <gtest/gtest.h>

#include "shell/asset_protocol.hpp"

using namespace quillfern::shell;

namespace {

struct path_case {
  std::string_view uri;
  std::string_view want;
};

// Each system's path forms are in tests/posix and tests/win32.
constexpr path_case k_paths[] = {
    // names nothing
    {"asset://localhost/", ""},
    {"asset://localhost", ""},
    {"asset://localhost/?v=3", ""},
    {"http://asset.localhost/", ""},
    {"http://asset.localhost/#x", ""},
};

TEST(asset_protocol, path_from_uri) {
  for (const auto &c : k_paths)
    EXPECT_EQ(asset_path_from_uri(c.uri), c.want) << c.uri;
}

TEST(asset_protocol, content_types) {
  struct type_case {
    std::string_view path, want;
  } cases[] = {
      {"/a/pic.svg", "image/svg+xml"},  {"/a/PIC.PNG", "image/png"},
      {"/a/v.webm", "video/webm"},      {"/a/s.mp3", "audio/mpeg"},
      {"/a/m.wasm", "application/wasm"}, {"/a/f.woff2", "font/woff2"},
      {"/a/doc.pdf", "application/pdf"}, {"/a/noext", "application/octet-stream"},
      {"/a/.hidden", "application/octet-stream"},
      {"/a.dir/file", "application/octet-stream"},
      {"/a/x.unknownext", "application/octet-stream"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(content_type_for_path(c.path), c.want) << c.path;
}

TEST(asset_protocol, app_file_types_prefer_the_signature) {
  struct sniff_case {
    std::string_view path, head, want;
  } cases[] = {
      {"/assets/sqlite-a1b2c3d4.wasm", std::string_view("\0asm\1\0\0\0", 8), "application/wasm"},
      {"/assets/inter-latin.woff2", "wOF2\0\1", "font/woff2"},
      {"/assets/font.bin", std::string_view("\0\1\0\0\0\x10", 6), "font/ttf"},
      // A missing module answered with the page is HTML, not script.
      {"/assets/missing.js", "<!doctype html>\n<html>", "text/html"},
      {"/index.html", "\n  <!DOCTYPE html>", "text/html"},
      {"/assets/index-12345678.js", "import{a as b}from", "text/javascript"},
      {"/assets/pdf.worker-12345678.mjs", "const x=1", "text/javascript"},
      {"/assets/index-12345678.css", ":root{}", "text/css"},
      {"/assets/icon.svg", "<svg xmlns", "image/svg+xml"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(content_type_for_file(c.path, c.head), c.want) << c.path;
}

struct range_case {
  std::string_view header;
  std::uint64_t size;
  range_status status;
  std::uint64_t first, last;
};

constexpr range_case k_ranges[] = {
    // valid
    {"bytes=0-9", 100, range_status::ok, 0, 9},
    {"bytes=10-", 100, range_status::ok, 10, 99},
    {"bytes=-5", 100, range_status::ok, 95, 99},
    {"bytes=-500", 100, range_status::ok, 0, 99},
    {"bytes=90-200", 100, range_status::ok, 90, 99},
    {" Bytes=3-4 ", 100, range_status::ok, 3, 4},
    {"bytes=99-99", 100, range_status::ok, 99, 99},
    // unsatisfiable
    {"bytes=100-", 100, range_status::unsatisfiable, 0, 0},
    {"bytes=200-300", 100, range_status::unsatisfiable, 0, 0},
    {"bytes=-0", 100, range_status::unsatisfiable, 0, 0},
    {"bytes=0-", 0, range_status::unsatisfiable, 0, 0},
    // not understood: the whole file
    {"items=0-9", 100, range_status::none, 0, 0},
    {"bytes=5-2", 100, range_status::none, 0, 0},
    {"bytes=0-1,5-6", 100, range_status::none, 0, 0},
    {"bytes=a-b", 100, range_status::none, 0, 0},
    {"bytes=", 100, range_status::none, 0, 0},
};

TEST(asset_protocol, ranges) {
  for (const auto &c : k_ranges) {
    auto [status, span] = parse_range(c.header, c.size);
    EXPECT_EQ(status, c.status) << c.header;
    if (status == range_status::ok) {
      EXPECT_EQ(span.first, c.first) << c.header;
      EXPECT_EQ(span.last, c.last) << c.header;
    }
  }
}

std::string header_or_empty(const asset_reply &r, std::string_view name) {
  const std::string *v = find_header(r, name);
  return v ? *v : std::string();
}

TEST(asset_protocol, plans_whole_file) {
  auto r = plan_asset_reply("GET", "/d/a.svg", file_kind::regular, 1234, std::nullopt);
  EXPECT_EQ(r.status, 200);
  EXPECT_TRUE(r.send_body);
  EXPECT_EQ(r.offset, 0u);
  EXPECT_EQ(r.length, 1234u);
  EXPECT_EQ(header_or_empty(r, "content-type"), "image/svg+xml");
  EXPECT_EQ(header_or_empty(r, "cache-control"), "no-store");
  EXPECT_EQ(header_or_empty(r, "content-length"), "1234");
  EXPECT_EQ(header_or_empty(r, "content-range"), "");
}

TEST(asset_protocol, plans_range_and_head) {
  auto r = plan_asset_reply("GET", "/d/v.mp4", file_kind::regular, 1000,
                            std::string_view("bytes=100-199"));
  EXPECT_EQ(r.status, 206);
  EXPECT_EQ(r.offset, 100u);
  EXPECT_EQ(r.length, 100u);
  EXPECT_EQ(header_or_empty(r, "Content-Range"), "bytes 100-199/1000");
  EXPECT_EQ(header_or_empty(r, "Content-Length"), "100");

  auto head = plan_asset_reply("HEAD", "/d/v.mp4", file_kind::regular, 1000,
                               std::string_view("bytes=-10"));
  EXPECT_EQ(head.status, 206);
  EXPECT_FALSE(head.send_body);
  EXPECT_EQ(head.length, 0u);
  EXPECT_EQ(header_or_empty(head, "Content-Range"), "bytes 990-999/1000");
  EXPECT_EQ(header_or_empty(head, "Content-Length"), "10");
}

TEST(asset_protocol, bounded_slice_is_capped_but_open_range_is_not) {
  const std::uint64_t size = 4 * max_slice;
  auto bounded = plan_asset_reply("GET", "/v.webm", file_kind::regular, size,
                                  std::string_view("bytes=0-" + std::to_string(size - 2)));
  EXPECT_EQ(bounded.length, max_slice);
  EXPECT_EQ(header_or_empty(bounded, "Content-Range"),
            "bytes 0-" + std::to_string(max_slice - 1) + "/" + std::to_string(size));
  auto open = plan_asset_reply("GET", "/v.webm", file_kind::regular, size,
                               std::string_view("bytes=5-"));
  EXPECT_EQ(open.length, size - 5);
}

TEST(asset_protocol, refusals) {
  struct refusal_case {
    std::string_view method, path;
    file_kind kind;
    std::optional<std::string_view> range;
    int status;
  } cases[] = {
      {"POST", "/a.txt", file_kind::regular, std::nullopt, 405},
      {"PUT", "/a.txt", file_kind::regular, std::nullopt, 405},
      {"GET", "/a.txt", file_kind::missing, std::nullopt, 404},
      {"GET", "/home", file_kind::not_regular, std::nullopt, 404},
      {"GET", "", file_kind::regular, std::nullopt, 404},
      {"GET", "/a.txt", file_kind::regular, std::string_view("bytes=50-"), 416},
  };
  for (const auto &c : cases) {
    auto r = plan_asset_reply(c.method, c.path, c.kind, 50, c.range);
    EXPECT_EQ(r.status, c.status) << c.method << " " << c.path;
    EXPECT_FALSE(r.send_body);
  }
  auto unsat = plan_asset_reply("GET", "/a.txt", file_kind::regular, 50,
                                std::string_view("bytes=50-"));
  EXPECT_EQ(header_or_empty(unsat, "Content-Range"), "bytes */50");
  auto preflight = plan_asset_reply("OPTIONS", "/a.txt", file_kind::regular, 50, std::nullopt);
  EXPECT_EQ(preflight.status, 204);
  EXPECT_FALSE(preflight.send_body);
  EXPECT_EQ(header_or_empty(preflight, "Access-Control-Allow-Headers"), "Range");
  auto wrong = plan_asset_reply("DELETE", "/a.txt", file_kind::regular, 50, std::nullopt);
  EXPECT_EQ(header_or_empty(wrong, "Allow"), "GET, HEAD");
}

TEST(asset_protocol, media_addresses) {
  const std::string secret = "5f1c0ffee";
  struct media_case {
    std::string_view path, want;
  } cases[] = {
      // (the paths it accepts are each system's: tests/posix, tests/win32)
      // refused: wrong, short or missing secret, nothing named
      {"/5f1c0ffeE/%2Fetc%2Fpasswd", ""},
      {"/5f1c0ffe/%2Fetc%2Fpasswd", ""},
      {"/5f1c0ffee0/%2Fetc%2Fpasswd", ""},
      {"/%2Fetc%2Fpasswd", ""},
      {"/5f1c0ffee/", ""},
      {"/5f1c0ffee", ""},
      {"", ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(media_path_from_request(c.path, secret), c.want) << c.path;
  EXPECT_EQ(media_path_from_request("/x/%2Fa", ""), "");
}

TEST(asset_protocol, media_host_header) {
  EXPECT_TRUE(media_host_ok("127.0.0.1:4312", 4312));
  EXPECT_TRUE(media_host_ok("LOCALHOST:4312", 4312));
  EXPECT_FALSE(media_host_ok("127.0.0.1:4313", 4312));
  EXPECT_FALSE(media_host_ok("attacker.example:4312", 4312));
  EXPECT_FALSE(media_host_ok("127.0.0.1", 4312));
  EXPECT_FALSE(media_host_ok("", 4312));
}

} // namespace
