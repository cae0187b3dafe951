#pragma once
/// \file
/// Signs release files in the minisign format that the update service
/// checks (Ed25519 over the BLAKE2b-512 hash of the file, "ED").

#include <string>
#include <string_view>

#include "shell/result.hpp"

namespace quillfern::update {

struct secret_key {
  unsigned char key_id[8];
  unsigned char key[64]; ///< libsodium's Ed25519 secret key (seed, public key)
};

/// Reads a minisign secret-key file (the text `minisign -G` writes); an
/// encrypted key is opened with `password`.
result<secret_key> read_secret_key(std::string_view file_text, std::string_view password);

/// The .minisig text of `data`: untrusted comment, base64 of "ED" + key id +
/// signature, "trusted comment: " + `trusted_comment`, and the global
/// signature over the signature and the trusted comment.
std::string sign_minisign(std::string_view data, const secret_key &key,
                          std::string_view trusted_comment);

} // namespace quillfern::update
