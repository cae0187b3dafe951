#pragma once
/// \file
/// Minisign signatures (Ed25519 through libsodium): the public key and the
/// signature are given as their file texts, or as base64 of those texts.

#include <string>
#include <string_view>

#include "shell/result.hpp"

namespace quillfern::update {

/// Checks `data` against `signature` with `public_key`: the key id must
/// match, the signature must verify (plain "Ed" or pre-hashed "ED"), and so
/// must the global signature over the trusted comment.
result<void> verify_minisign(std::string_view data, std::string_view signature,
                             std::string_view public_key);

} // namespace quillfern::update
