#pragma once
// Helpers of the update tests: throwaway minisign keys and a release site on
// 127.0.0.1.

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "net/tests/loopback_server.hpp"
#include "platform/tests/temp_dir.hpp"
#include "update/updater.hpp"

namespace quillfern::update::testing {

namespace qt = quillfern::testing;
using qt::temp_dir;

inline std::string b64(const unsigned char *data, std::size_t len) {
  std::string out(sodium_base64_ENCODED_LEN(len, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), data, len, sodium_base64_VARIANT_ORIGINAL);
  out.resize(std::strlen(out.c_str()));
  return out;
}
inline std::string b64(const std::string &s) {
  return b64(reinterpret_cast<const unsigned char *>(s.data()), s.size());
}

/// A throwaway minisign key made by the test.
struct test_key {
  unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
  unsigned char id[8];
  test_key() {
    if (sodium_init() < 0)
      std::abort();
    crypto_sign_keypair(pk, sk);
    randombytes_buf(id, sizeof id);
  }
  std::string public_text() const {
    std::string raw = "Ed";
    raw.append(reinterpret_cast<const char *>(id), 8);
    raw.append(reinterpret_cast<const char *>(pk), sizeof pk);
    return "untrusted comment: minisign public key\n" + b64(raw) + "\n";
  }
  /// The signature file text; `prehashed` signs the BLAKE2b-512 digest.
  std::string sign(const std::string &data, bool prehashed = true,
                   const std::string &trusted = "timestamp:1\tfile:setup.exe") const {
    unsigned char sig[crypto_sign_BYTES];
    if (prehashed) {
      unsigned char digest[64];
      crypto_generichash(digest, 64, reinterpret_cast<const unsigned char *>(data.data()),
                         data.size(), nullptr, 0);
      crypto_sign_detached(sig, nullptr, digest, 64, sk);
    } else {
      crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char *>(data.data()),
                           data.size(), sk);
    }
    std::string raw = prehashed ? "ED" : "Ed";
    raw.append(reinterpret_cast<const char *>(id), 8);
    raw.append(reinterpret_cast<const char *>(sig), sizeof sig);
    std::string global_msg(reinterpret_cast<const char *>(sig), sizeof sig);
    global_msg += trusted;
    unsigned char global[crypto_sign_BYTES];
    crypto_sign_detached(global, nullptr, reinterpret_cast<const unsigned char *>(global_msg.data()),
                         global_msg.size(), sk);
    return "untrusted comment: signature\n" + b64(raw) + "\ntrusted comment: " + trusted + "\n" +
           b64(global, sizeof global) + "\n";
  }
};

inline std::string replace_line(std::string text, int index, const std::string &line) {
  std::size_t start = 0;
  for (int i = 0; i < index; ++i)
    start = text.find('\n', start) + 1;
  std::size_t end = text.find('\n', start);
  return text.replace(start, end - start, line);
}

struct site {
  std::string manifest, download;
  int manifest_status = 200;
  qt::loopback_server server{[this](const qt::recorded_request &req) {
    qt::canned_response r;
    if (req.target == "/manifest.json") {
      r.status = manifest_status;
      r.body = manifest;
    } else if (req.target == "/setup.exe") {
      r.body = download;
    } else {
      r.status = 404;
    }
    return r;
  }};
  void publish(const std::string &version, const std::string &signature) {
    shell::json m = {{"version", version},
                     {"notes", "Faster."},
                     {"pub_date", "2026-06-01T00:00:00Z"},
                     {"platforms",
                      {{platform_key(), {{"url", server.base() + "/setup.exe"},
                                         {"signature", b64(signature)}}}}}};
    manifest = m.dump();
  }
  /// A service of version 0.2.1 that reads this site's manifest.
  options service_options(const test_key &key, const std::filesystem::path &dir,
                          installer_step installer = nullptr) const {
    return {server.base() + "/manifest.json", key.public_text(), "0.2.1", dir, "passive",
            std::move(installer)};
  }
};

/// An installer step that keeps what it was handed.
struct recorded_install {
  std::vector<std::string> files;
  std::vector<std::vector<std::string>> args;
  platform::installer_outcome outcome = platform::installer_outcome::recorded;
  installer_step step() {
    return [this](const std::filesystem::path &file, const std::vector<std::string> &a)
               -> result<platform::installer_outcome> {
      std::ifstream in(file, std::ios::binary);
      files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      args.push_back(a);
      return outcome;
    };
  }
};


} // namespace quillfern::update::testing
