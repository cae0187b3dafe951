#include "minisign_signer.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace quillfern::update {

namespace {

using bytes = std::vector<unsigned char>;

// Layout of a minisign secret key after base64.
constexpr std::size_t salt_at = 6, ops_at = 38, mem_at = 46, keynum_at = 54;
constexpr std::size_t keynum_size = 8 + 64 + 32; // key id, secret key, checksum
constexpr std::size_t key_size = keynum_at + keynum_size;

std::string base64(const unsigned char *data, std::size_t size) {
  std::string out(sodium_base64_encoded_len(size, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), data, size, sodium_base64_VARIANT_ORIGINAL);
  out.resize(std::strlen(out.c_str()));
  return out;
}

std::uint64_t little_endian(const unsigned char *p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i)
    v = (v << 8) | p[i];
  return v;
}

} // namespace

result<secret_key> read_secret_key(std::string_view file_text, std::string_view password) {
  if (sodium_init() < 0)
    return fail("The signing library could not start.");
  // The second line holds the key.
  std::size_t nl = file_text.find('\n');
  if (nl == std::string_view::npos)
    return fail("The secret key file is not a minisign secret key.");
  std::string_view line = file_text.substr(nl + 1);
  line = line.substr(0, line.find_first_of("\r\n"));
  bytes raw(line.size());
  std::size_t len = 0;
  if (sodium_base642bin(raw.data(), raw.size(), line.data(), line.size(), nullptr, &len, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      len != key_size || raw[0] != 'E' || raw[1] != 'd' || raw[4] != 'B' || raw[5] != '2')
    return fail("The secret key file is not a minisign secret key.");
  bool encrypted = raw[2] == 'S' && raw[3] == 'c';
  if (!encrypted && (raw[2] != 0 || raw[3] != 0))
    return fail("The secret key is protected in a way this tool does not know.");
  unsigned char *keynum = raw.data() + keynum_at;
  if (encrypted) {
    if (password.empty())
      return fail("The secret key is encrypted: give its password.");
    bytes stream(keynum_size);
    if (crypto_pwhash_scryptsalsa208sha256(stream.data(), stream.size(), password.data(),
                                           password.size(), raw.data() + salt_at,
                                           little_endian(raw.data() + ops_at),
                                           little_endian(raw.data() + mem_at)) != 0)
      return fail("The secret key's password could not be applied (out of memory?).");
    for (std::size_t i = 0; i < keynum_size; ++i)
      keynum[i] ^= stream[i];
    sodium_memzero(stream.data(), stream.size());
  }
  secret_key key;
  std::memcpy(key.key_id, keynum, 8);
  std::memcpy(key.key, keynum + 8, 64);
  // The key's own public half must follow from its seed: a wrong password
  // or a damaged file fails here.
  unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
  crypto_sign_seed_keypair(pk, sk, key.key);
  bool whole = std::memcmp(pk, key.key + 32, 32) == 0;
  sodium_memzero(sk, sizeof sk);
  sodium_memzero(raw.data(), raw.size());
  if (!whole)
    return fail(encrypted ? "The secret key's password is wrong, or the key is damaged."
                          : "The secret key is damaged.");
  return key;
}

std::string sign_minisign(std::string_view data, const secret_key &key,
                          std::string_view trusted_comment) {
  unsigned char digest[crypto_generichash_BYTES_MAX];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char *>(data.data()),
                     data.size(), nullptr, 0);
  unsigned char signature[2 + 8 + crypto_sign_BYTES] = {'E', 'D'};
  std::memcpy(signature + 2, key.key_id, 8);
  crypto_sign_detached(signature + 10, nullptr, digest, sizeof digest, key.key);

  bytes global_input(signature + 10, signature + 10 + crypto_sign_BYTES);
  global_input.insert(global_input.end(), trusted_comment.begin(), trusted_comment.end());
  unsigned char global[crypto_sign_BYTES];
  crypto_sign_detached(global, nullptr, global_input.data(), global_input.size(), key.key);

  return "untrusted comment: signature from quillfern-sign secret key\n" +
         base64(signature, sizeof signature) + "\ntrusted comment: " +
         std::string(trusted_comment) + "\n" + base64(global, sizeof global) + "\n";
}

} // namespace quillfern::update
