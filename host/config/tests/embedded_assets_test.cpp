/*
 * Checks the path from packed interface files to a served response: finding the entry,
 * decompressing it, choosing its content type and adding the policy header to pages. Most tests
 * use a table packed from a fixture directory and compare results with the files in that
 * directory. One test packs its own small table in memory to hold damaged entries. The last two
 * serve the program's real interface, to check that the configured policy reaches the page and
 * stays as it was when the record was built.
 */
#include "config/embedded_assets.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "config/csp.hpp"
#include "testing/env.hpp"

namespace quillfern::config {
// Declared here by hand and defined outside this test source, so the namespace and signature must
// match that definition.
const asset_table &fixture_assets();
}

using namespace quillfern::config;
namespace fs = std::filesystem;
using quillfern::shell::bytes;
using quillfern::shell::json;

namespace {

// The leading slash of the key is dropped because joining a path with an absolute one would
// discard the fixture directory. Binary mode keeps the bytes comparable with the decompressed
// ones.
bytes read_fixture(const std::string &key) {
  std::ifstream in(fs::path(QF_FIXTURE_DIST) / key.substr(1), std::ios::binary);
  EXPECT_TRUE(in) << key;
  std::stringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  return bytes(text.begin(), text.end());
}

// Hash sources of the fixture, computed apart from the build step.
constexpr const char *index_inline = "'sha256-Q2ZvAs6i9jhydsUTlMXAsyesfWzS2C9RguM/JunXlHI='";
// Belongs to the guide page alone, which lets the tests tell the policies of the two pages apart.
constexpr const char *guide_inline = "'sha256-FrIIe+ImJFi3JHpq5mNRxX/dhgPEWkbZ9ZhLeuUnNIo='";
constexpr const char *main_js = "'sha256-P16tf0cCooWXMjaK8j+JdfoJlKP91BK59UITpC7ZB80='";
// Shared by two script files with the same content, so it must be listed once, not twice.
constexpr const char *grammar_stub = "'sha256-B3LxyZsW0e9scruyfYY3j1ktWCN5Apy9bOHsfjEHHGU='";

// A short policy with fixed sources, so expected headers can be written out in full. The other
// fields of the record keep their defaults.
record test_record() {
  record rec;
  rec.csp = {{"default-src", "'self'"},
             {"script-src", "'self' 'wasm-unsafe-eval'"},
             {"style-src", "'self' 'unsafe-inline'"}};
  rec.csp_exempt = {"style-src"};
  return rec;
}

// The buffer starts at the largest size the encoder may need. The size variable passes that
// capacity in and comes back as the number of bytes written, to which the buffer is then cut.
bytes brotli(const std::string &text) {
  bytes out(BrotliEncoderMaxCompressedSize(text.size()));
  std::size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(
      5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
      reinterpret_cast<const std::uint8_t *>(text.data()), &size, out.data()));
  out.resize(size);
  return out;
}

} // namespace

// Requests may lack the leading slash, the ".html" ending or the index name, and percent escapes
// are decoded: "/assets/read%20me.js" finds "/assets/read me.js". What still names no file,
// including the broken escape "%2" and a path in the wrong case, gets the main page instead of an
// error.
TEST(embedded_assets, serve_request_picks_the_first_candidate_that_exists) {
  struct {
    const char *request;
    const char *served; // fixture key
    const char *type;
  } const cases[] = {
      {"/", "/index.html", "text/html"},
      {"", "/index.html", "text/html"},
      {"/index.html", "/index.html", "text/html"},
      {"/index", "/index.html", "text/html"},
      {"index.html", "/index.html", "text/html"},
      {"/assets/main-3fa9c1d2.js", "/assets/main-3fa9c1d2.js", "text/javascript"},
      {"/assets/style-77ab01ef.css", "/assets/style-77ab01ef.css", "text/css"},
      {"/assets/read%20me.js", "/assets/read me.js", "text/javascript"},
      {"/assets/read me.js", "/assets/read me.js", "text/javascript"},
      {"/assets/read%2", "/index.html", "text/html"},
      {"/assets/engine.bin", "/assets/engine.bin", "application/wasm"},
      {"/guide", "/guide/index.html", "text/html"},
      {"/guide/", "/guide/index.html", "text/html"},
      // names no file: the page
      {"/assets/missing.js", "/index.html", "text/html"},
      {"/assets/index.html", "/index.html", "text/html"},
      {"/ASSETS/main-3fa9c1d2.js", "/index.html", "text/html"},
      {"/%ff%fe", "/index.html", "text/html"},
      {"/assets/main-3fa9c1d2.js//", "/index.html", "text/html"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string("request '") + c.request + "'");
    auto got = serve_asset(fixture_assets(), test_record(), c.request);
    ASSERT_TRUE(got.has_value());
    // Comparing the bytes shows which file was served, as the response itself does not carry the
    // key.
    EXPECT_EQ(got->body, read_fixture(c.served));
    EXPECT_EQ(got->content_type, c.type);
    bool page = std::string_view(c.served).ends_with(".html");
    // The count is exact: pages have the policy header and nothing else, while scripts, styles and
    // other files have no headers. It is fatal because the header is read next.
    ASSERT_EQ(got->headers.size(), page ? 1u : 0u);
    if (page) {
      EXPECT_EQ(got->headers[0].first, "Content-Security-Policy");
    }
  }
}

TEST(embedded_assets, page_policy_carries_file_and_inline_hashes) {
  auto hashes = page_script_hashes(fixture_assets(), "/index.html");
  // Four script files (two of the five are byte-identical), then the page's
  // one inline script.
  ASSERT_EQ(hashes.size(), 5u);
  // The inline hash comes after those of the script files.
  EXPECT_EQ(hashes.back(), index_inline);
  EXPECT_EQ(std::count(hashes.begin(), hashes.end(), grammar_stub), 1);
  EXPECT_EQ(std::count(hashes.begin(), hashes.end(), main_js), 1);

  auto page = serve_asset(fixture_assets(), test_record(), "/");
  ASSERT_TRUE(page.has_value());
  const std::string &policy = page->headers.at(0).second;
  // The header must be what page_policy builds from the same hashes, so the two ways to the policy
  // cannot drift apart.
  EXPECT_EQ(policy, page_policy(test_record(), hashes));
  EXPECT_TRUE(policy.starts_with("default-src 'self'; script-src 'self' "
                                 "'wasm-unsafe-eval' 'sha256-"));
  // The page's own inline hash is the last source of script-src, directly before the next
  // directive.
  EXPECT_TRUE(policy.ends_with(std::string(index_inline) +
                               "; style-src 'self' 'unsafe-inline'"));
  // Inline hashes stay with their own page. The guide below is checked the other way round.
  EXPECT_EQ(policy.find(guide_inline), std::string::npos);

  auto guide = serve_asset(fixture_assets(), test_record(), "/guide");
  ASSERT_TRUE(guide.has_value());
  EXPECT_NE(guide->headers.at(0).second.find(guide_inline), std::string::npos);
  EXPECT_EQ(guide->headers.at(0).second.find(index_inline), std::string::npos);
}

TEST(embedded_assets, every_file_decompresses_to_its_source) {
  std::size_t files = 0;
  for (const auto &e : fs::recursive_directory_iterator(QF_FIXTURE_DIST)) {
    if (!e.is_regular_file())
      continue;
    // The generic form uses forward slashes on every platform, as the packed keys do.
    std::string key =
        "/" + fs::relative(e.path(), QF_FIXTURE_DIST).generic_string();
    SCOPED_TRACE(key);
    auto got = embedded_file(fixture_assets(), key);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, read_fixture(key));
    ++files;
  }
  // Each source file was found above, so equal counts also rule out a packed entry that has no
  // source file.
  EXPECT_EQ(files, fixture_assets().entries.size());
  EXPECT_FALSE(embedded_file(fixture_assets(), "/nothing").has_value());
}

TEST(embedded_assets, every_packed_file_is_served_whole_with_its_type) {
  // [extension, type]: the page, scripts, style sheet and pictures by
  // extension; WebAssembly and fonts by their signature.
  const std::map<std::string, std::string> types = {
      {".html", "text/html"},  {".js", "text/javascript"},
      {".css", "text/css"},    {".svg", "image/svg+xml"},
      {".bin", "application/wasm"}, {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
  };
  // Compared with the table at the end, so that a type with no file in the fixture fails instead
  // of going untested.
  std::set<std::string> seen;
  for (const auto &entry : fixture_assets().entries) {
    const std::string key(entry.path);
    SCOPED_TRACE(key);
    auto got = serve_asset(fixture_assets(), test_record(), key);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->body, read_fixture(key));
    const std::string ext = fs::path(key).extension().string();
    // Fatal, because the lookup on the next line would throw for an extension missing from the
    // table.
    ASSERT_TRUE(types.contains(ext));
    EXPECT_EQ(got->content_type, types.at(ext));
    seen.insert(ext);
  }
  EXPECT_EQ(seen.size(), types.size());
}

TEST(embedded_assets, large_corrupt_and_cut_entries) {
  // The fixed seed gives the same text on each run.
  std::mt19937 rng(7);
  // Random letters carry about 4.7 bits each, so the 300,000 bytes still take roughly 176,000 when
  // packed. Half of that is a long stream that breaks off in the middle.
  std::string big;
  for (int i = 0; i < 300000; ++i)
    big += static_cast<char>('a' + rng() % 26);
  const std::string page = "<!doctype html><p>page</p>";
  bytes packed_big = brotli(big), packed_page = brotli(page);
  bytes cut(packed_big.begin(), packed_big.begin() + packed_big.size() / 2);
  bytes garbage = {0x1b, 0xff, 0xff, 0xff, 0x00, 0x13, 0x37};

  bytes blob;
  std::vector<asset_entry> entries;
  // The offset is the size of the blob before the bytes are appended, so the entry has to be
  // recorded first. The 7 bytes of "/bad.js" start at 0, and "/big.txt" then starts at 7.
  auto add = [&](std::string_view path, const bytes &b) {
    entries.push_back({path, static_cast<std::uint32_t>(blob.size()),
                       static_cast<std::uint32_t>(b.size())});
    blob.insert(blob.end(), b.begin(), b.end());
  };
  // sorted by path
  add("/bad.js", garbage);
  add("/big.txt", packed_big);
  add("/cut.txt", cut);
  add("/index.html", packed_page);
  // Made after the last entry is added: the table points into both vectors, and growing either
  // could move its storage.
  asset_table table{entries, blob.data(), {}, {}};

  auto got = embedded_file(table, "/big.txt");
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(std::string(got->begin(), got->end()), big);
  // A stream that ends early gives no result at all, rather than the part that could be
  // decompressed.
  EXPECT_FALSE(embedded_file(table, "/cut.txt").has_value());
  EXPECT_FALSE(embedded_file(table, "/bad.js").has_value());

  // A corrupt entry falls through to the page.
  auto served = serve_asset(table, test_record(), "/bad.js");
  ASSERT_TRUE(served.has_value());
  EXPECT_EQ(std::string(served->body.begin(), served->body.end()), page);

  // The first three entries leave out "/index.html", so there is no page to fall back on and the
  // request gets no response.
  asset_table no_page{std::span(entries).first(3), blob.data(), {}, {}};
  EXPECT_FALSE(serve_asset(no_page, test_record(), "/nothing").has_value());
}

// The signature wins over the name, so WebAssembly called "x.bin" is still recognised. Extensions
// are compared without regard to case, as "x.JSON" shows. An unknown extension gives the general
// binary type, and so does "/a/.js", where the dot starts the name and no extension is left.
TEST(embedded_assets, content_type_by_signature_then_extension) {
  using namespace std::string_view_literals;
  struct {
    const char *path;
    // The literals need the sv suffix because some bodies contain zero bytes, at which a plain C
    // string would end.
    std::string_view body;
    const char *want;
  } const cases[] = {
      {"/a/x.wasm", "\0asm\1\0\0\0"sv, "application/wasm"},
      {"/a/x.bin", "\0asm\1\0\0\0"sv, "application/wasm"},
      {"/a/x.dat", "wOF2...."sv, "font/woff2"},
      {"/a/x.ttf", "\0\1\0\0\0\x0f"sv, "font/ttf"},
      {"/a/x.js", "export {}"sv, "text/javascript"},
      {"/a/x.mjs", "export {}"sv, "text/javascript"},
      {"/a/x.JSON", "{}"sv, "application/json"},
      {"/a/x.svg", "<svg/>"sv, "image/svg+xml"},
      {"/a/x.bcmap", "\xe0\x01"sv, "application/octet-stream"},
      {"/a/.js", ""sv, "application/octet-stream"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.path);
    auto body = std::span(reinterpret_cast<const std::uint8_t *>(c.body.data()),
                          c.body.size());
    EXPECT_EQ(content_type_of(c.path, body), c.want);
  }
}

// Uses the built-in assets and settings instead of the fixture, so it covers the real build from
// end to end.
TEST(embedded_assets, the_program_serves_its_interface_with_a_policy) {
  quillfern::testing::env_guard no_settings("QUILLFERN_SETTINGS", std::nullopt);
  auto page = serve_asset(build_record(), "/");
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(page->content_type, "text/html");
  ASSERT_EQ(page->headers.size(), 1u);
  const std::string &policy = page->headers[0].second;
  EXPECT_TRUE(policy.starts_with("default-src 'self'; script-src 'self' "
                                 "'wasm-unsafe-eval' 'sha256-"))
      << policy;
  EXPECT_NE(policy.find("; style-src 'self' 'unsafe-inline' blob: data:; "),
            std::string::npos);
  // The last configured directive closes the policy, so nothing is appended behind it.
  EXPECT_TRUE(policy.ends_with("; form-action 'none'"));
}

TEST(embedded_assets, pages_carry_the_policy_of_the_record_built_at_start) {
  // Starts from the loaded settings and changes one address, which then marks the policy as coming
  // from this record.
  json settings = load_settings();
  settings["analytics_eu"] = "https://eu.start.test";
  const record rec = build_record_from(config_text(), settings);
  // Settings that change or vanish later reach no page.
  std::optional<quillfern::shell::served_file> page;
  {
    // Points to a file that does not exist. Building a record now would throw, so serving the page
    // succeeds only if it works from the record it was given.
    quillfern::testing::env_guard gone("QUILLFERN_SETTINGS",
                                       "/nonexistent/quillfern-settings.json");
    page = serve_asset(rec, "/");
  }
  ASSERT_TRUE(page.has_value());
  // The space at the end of the searched text is there because the second analytics address
  // follows in connect-src.
  EXPECT_NE(page->headers[0].second.find(" data: https://eu.start.test "),
            std::string::npos)
      << page->headers[0].second;
}
