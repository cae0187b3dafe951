#include <gtest/gtest.h>

#include "update/minisign.hpp"

namespace quillfern::update {
namespace {

// A key text that reads (its key bytes are zeros).
constexpr std::string_view zero_key =
    "untrusted comment: minisign public key\n"
    "RWQAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\n";

struct refusal_case {
  std::string_view signature, key, want;
};

TEST(Minisign, EmptyTextsAreRefusedWithTheirMessage) {
  const refusal_case cases[] = {
      // [signature, key, message]
      {"", "", "The update key is not a valid public key."},
      {"", "untrusted comment: k\n\n", "The update key is not a valid public key."},
      {"", zero_key, "The update's signature is not readable."},
      {"untrusted comment: s\n\ntrusted comment: t\n\n", zero_key,
       "The update's signature is not readable."},
  };
  for (const auto &c : cases) {
    auto checked = verify_minisign("data", c.signature, c.key);
    ASSERT_FALSE(checked) << c.signature;
    EXPECT_EQ(checked.error(), c.want) << c.signature;
  }
}

} // namespace
} // namespace quillfern::update
