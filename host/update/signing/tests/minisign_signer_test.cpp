#include "update/signing/minisign_signer.hpp"

#include <gtest/gtest.h>

#include <sodium.h>

#include <cstring>
#include <string>

#include "update/minisign.hpp"

using namespace quillfern::update;

namespace {

// A throwaway key pair made with `minisign -G -W` (no password).
constexpr const char *test_secret_key =
    "untrusted comment: minisign encrypted secret key\n"
    "RWQAAEIyAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAf/q0aUdj4rLR0Slyi1Ec"
    "80O/381Vz/7wjDCb52rTd6lg+Z/P7l9PynugMhumx0MCZwSY6bMBmRO0++YyHB1qx+OnVwwmY3PnAAAAAAAAAAAAAAAA"
    "AAAAAAAAAAAAAAAAAAAAAAAAAAA=\n";
constexpr const char *test_public_key =
    "untrusted comment: minisign public key B2E2634769B4FA7F\n"
    "RWR/+rRpR2PisnugMhumx0MCZwSY6bMBmRO0++YyHB1qx+OnVwwmY3Pn\n";
constexpr const char *trusted = "timestamp:1781000000\tfile:f\thashed";

std::string line(const std::string &text, int n) {
  std::size_t at = 0;
  for (int i = 0; i < n; ++i)
    at = text.find('\n', at) + 1;
  return text.substr(at, text.find('\n', at) - at);
}

/// The test key encrypted as `minisign -G` does, with small scrypt limits.
std::string encrypted_key(const std::string &password) {
  std::string b64 = line(test_secret_key, 1);
  std::vector<unsigned char> raw(b64.size());
  std::size_t len = 0;
  sodium_base642bin(raw.data(), raw.size(), b64.data(), b64.size(), nullptr, &len, nullptr,
                    sodium_base64_VARIANT_ORIGINAL);
  raw.resize(len);
  raw[2] = 'S';
  raw[3] = 'c';
  randombytes_buf(raw.data() + 6, 32);
  const std::uint64_t ops = 1 << 12, mem = 1 << 20;
  for (int i = 0; i < 8; ++i) {
    raw[38 + i] = static_cast<unsigned char>(ops >> (8 * i));
    raw[46 + i] = static_cast<unsigned char>(mem >> (8 * i));
  }
  std::vector<unsigned char> stream(104);
  EXPECT_EQ(crypto_pwhash_scryptsalsa208sha256(stream.data(), stream.size(), password.data(),
                                               password.size(), raw.data() + 6, ops, mem),
            0);
  for (std::size_t i = 0; i < stream.size(); ++i)
    raw[54 + i] ^= stream[i];
  std::string out(sodium_base64_encoded_len(raw.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), raw.data(), raw.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  return "untrusted comment: minisign encrypted secret key\n" + std::string(out.c_str()) + "\n";
}

} // namespace

TEST(minisign_signer, signs_as_minisign_does) {
  auto key = read_secret_key(test_secret_key, "");
  ASSERT_TRUE(key) << key.error();
  std::string sig = sign_minisign("hello\n", key.value(), trusted);
  // `minisign -S -s <key> -m f -t <trusted>` over the same bytes (Ed25519
  // signatures are deterministic).
  EXPECT_EQ(line(sig, 1), "RUR/+rRpR2PisunXT6l76Z4JVFVrahL+NQmaqC8TPB0qukVyz9v5zhMuTUl4lC8ME5lzcb1n"
                          "wYwwkVgiUITRKWZH4TRq5Ljn0gg=");
  EXPECT_EQ(line(sig, 2), std::string("trusted comment: ") + trusted);
  EXPECT_EQ(line(sig, 3), "qCMKvgqz3DkZcO45cqY1dm0n70tV/HPATF7MPagwrlZVpbYifMpYoSAzWFn1fqyCHKGAX4pWYZ"
                          "/FoN55YuIsBQ==");
  EXPECT_TRUE(sig.starts_with("untrusted comment: "));
}

TEST(minisign_signer, the_update_service_accepts_its_signatures_and_only_for_those_bytes) {
  auto key = read_secret_key(test_secret_key, "");
  ASSERT_TRUE(key) << key.error();
  std::string release(100'000, 'q');
  std::string sig = sign_minisign(release, key.value(), trusted);
  EXPECT_TRUE(verify_minisign(release, sig, test_public_key));
  auto other = verify_minisign(release + "x", sig, test_public_key);
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error(), "The update's signature does not match the download.");
}

TEST(minisign_signer, encrypted_keys_open_with_their_password_only) {
  auto plain = read_secret_key(test_secret_key, "");
  ASSERT_TRUE(plain);
  std::string file = encrypted_key("correct horse");
  auto opened = read_secret_key(file, "correct horse");
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ(0, std::memcmp(opened.value().key, plain.value().key, 64));
  EXPECT_EQ(0, std::memcmp(opened.value().key_id, plain.value().key_id, 8));

  struct refusal {
    std::string file, password, error;
  };
  const refusal cases[] = {
      {file, "wrong", "The secret key's password is wrong, or the key is damaged."},
      {file, "", "The secret key is encrypted: give its password."},
      {test_public_key, "", "The secret key file is not a minisign secret key."},
      {"no key here", "", "The secret key file is not a minisign secret key."},
  };
  for (const auto &c : cases) {
    auto read = read_secret_key(c.file, c.password);
    ASSERT_FALSE(read) << c.password;
    EXPECT_EQ(read.error(), c.error);
  }
}
