#include "minisign.hpp"

#include <sodium.h>

#include <vector>

namespace quillfern::update {

namespace {

using bytes = std::vector<unsigned char>;

bool base64(std::string_view text, bytes &out) {
  // An empty text holds nothing (and libsodium takes no null buffer).
  if (text.empty())
    return false;
  out.assign(text.size(), 0);
  std::size_t len = 0;
  const char *end = nullptr;
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), "\r\n", &len, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return false;
  out.resize(len);
  return true;
}

std::string trim(std::string_view s) {
  const char *ws = " \t\r\n";
  std::size_t b = s.find_first_not_of(ws);
  if (b == std::string_view::npos)
    return {};
  return std::string(s.substr(b, s.find_last_not_of(ws) - b + 1));
}

/// The file text itself, or the text that base64 wraps.
std::string file_text(std::string_view given) {
  std::string text = trim(given);
  if (text.rfind("untrusted comment:", 0) == 0)
    return text;
  bytes raw;
  if (!base64(text, raw))
    return {};
  return std::string(raw.begin(), raw.end());
}

std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t nl = text.find('\n', start);
    std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    lines.push_back(line);
    if (nl == std::string::npos)
      break;
    start = nl + 1;
  }
  return lines;
}

} // namespace

result<void> verify_minisign(std::string_view data, std::string_view signature,
                             std::string_view public_key) {
  if (sodium_init() < 0)
    return fail("The signature check could not start.");
  // Public key: comment line, then base64 of "Ed" + key id (8) + key (32).
  auto key_lines = lines_of(file_text(public_key));
  bytes key;
  if (key_lines.size() < 2 || !base64(trim(key_lines[1]), key) || key.size() != 42 ||
      key[0] != 'E' || key[1] != 'd')
    return fail("The update key is not a valid public key.");
  // Signature: comment, base64 of algorithm (2) + key id (8) + signature
  // (64), "trusted comment: ...", base64 of the global signature (64).
  auto sig_lines = lines_of(file_text(signature));
  bytes sig, global;
  const std::string trusted_prefix = "trusted comment: ";
  if (sig_lines.size() < 4 || !base64(trim(sig_lines[1]), sig) || sig.size() != 74 ||
      sig_lines[2].rfind(trusted_prefix, 0) != 0 || !base64(trim(sig_lines[3]), global) ||
      global.size() != crypto_sign_BYTES)
    return fail("The update's signature is not readable.");
  bool prehashed;
  if (sig[0] == 'E' && sig[1] == 'd')
    prehashed = false;
  else if (sig[0] == 'E' && sig[1] == 'D')
    prehashed = true;
  else
    return fail("The update's signature uses an unknown algorithm.");
  if (!std::equal(sig.begin() + 2, sig.begin() + 10, key.begin() + 2))
    return fail("The update was signed with another key.");
  const unsigned char *pk = key.data() + 10;
  const unsigned char *detached = sig.data() + 10;
  int checked;
  if (prehashed) {
    unsigned char digest[crypto_generichash_BYTES_MAX];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char *>(data.data()),
                       data.size(), nullptr, 0);
    checked = crypto_sign_verify_detached(detached, digest, sizeof digest, pk);
  } else {
    checked = crypto_sign_verify_detached(
        detached, reinterpret_cast<const unsigned char *>(data.data()), data.size(), pk);
  }
  if (checked != 0)
    return fail("The update's signature does not match the download.");
  std::string trusted = sig_lines[2].substr(trusted_prefix.size());
  bytes signed_comment(detached, detached + crypto_sign_BYTES);
  signed_comment.insert(signed_comment.end(), trusted.begin(), trusted.end());
  if (crypto_sign_verify_detached(global.data(), signed_comment.data(), signed_comment.size(),
                                  pk) != 0)
    return fail("The update's trusted comment does not match its signature.");
  return {};
}

} // namespace quillfern::update
