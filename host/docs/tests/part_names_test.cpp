#include "docs/part_names.hpp"

#include <gtest/gtest.h>

namespace quillfern::docs {
namespace {

struct text_case {
  std::string_view in, want;
};

TEST(part_names, decode_percent) {
  const text_case cases[] = {
      // [header value, decoded]
      {"..%2F..%5Cevil%3F.txt", "../..\\evil?.txt"},
      {"a%zzb", "a%zzb"},
      {"100%", "100%"},
      {"50%2", "50%2"},
      {"%41%4a%4A", "AJJ"},
      {"%%41", "%A"},
      {"caf%C3%A9", "caf\xC3\xA9"},
      {"bad%FF.txt", "bad\uFFFD.txt"},
      {"%00x", std::string_view("\0x", 2)},
  };
  for (const auto &c : cases)
    EXPECT_EQ(decode_percent(c.in), c.want) << c.in;
}

TEST(part_names, header_value_must_be_visible_ascii) {
  std::string tab = "a\tb.txt", high = "caf\xC3\xA9", newline = "a\nb";
  std::string del = "a\x7F", plain = "a%20b";
  EXPECT_EQ(part_name_from_header(nullptr), "");
  EXPECT_EQ(part_name_from_header(&tab), "a\tb.txt");
  EXPECT_EQ(part_name_from_header(&high), "");
  EXPECT_EQ(part_name_from_header(&newline), "");
  EXPECT_EQ(part_name_from_header(&del), "");
  EXPECT_EQ(part_name_from_header(&plain), "a b");
}

TEST(part_names, clean_part_name) {
  const text_case cases[] = {
      // [decoded name, file name]
      {"../..\\evil?.txt", "evil.txt"},
      {"report.pdf", "report.pdf"},
      {"", "file"},
      {"...", "file"},
      {"..", "file"},
      {"dir/", "file"},
      {"  \t spaced name.txt \xE3\x80\x80", "spaced name.txt"},
      {"\xC2\xA0"
       "a.txt\xC2\x85",
       "a.txt"},
      {"a\x01"
       "b\x7F"
       "c\xC2\x9F"
       "d",
       "abcd"},
      {"<a>:\"b|c?*.txt", "abc.txt"},
      {"?*", "file"},
      {"caf\xC3\xA9.txt", "caf\xC3\xA9.txt"},
      {"a\xFF.txt", "a\uFFFD.txt"},
      // Windows device names open the device, not a file.
      {"CON", "_CON"},
      {"nul.txt", "_nul.txt"},
      {"Aux .log", "_Aux .log"},
      {"com1.tar.gz", "_com1.tar.gz"},
      {"LPT9", "_LPT9"},
      {"COM\xC2\xB9", "_COM\xC2\xB9"},
      {"conout$", "_conout$"},
      {"console.txt", "console.txt"},
      {"com10", "com10"},
      {"nul_file", "nul_file"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(clean_part_name(c.in), c.want) << c.in;
}

} // namespace
} // namespace quillfern::docs
