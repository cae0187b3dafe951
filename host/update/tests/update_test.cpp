#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "net/tests/loopback_server.hpp"
#include "update/minisign.hpp"
#include "update/updater.hpp"

using namespace quillfern;
namespace qt = quillfern::testing;
using namespace quillfern::update;

namespace {

struct temp_folder {
  std::filesystem::path dir;
  temp_folder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qf-update-XXXXXX").string();
    dir = ::mkdtemp(tmpl.data());
  }
  ~temp_folder() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  const std::filesystem::path &path() const { return dir; }
};

std::string b64(const unsigned char *data, std::size_t len) {
  std::string out(sodium_base64_ENCODED_LEN(len, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), data, len, sodium_base64_VARIANT_ORIGINAL);
  out.resize(std::strlen(out.c_str()));
  return out;
}
std::string b64(const std::string &s) {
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

std::string replace_line(std::string text, int index, const std::string &line) {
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
};

struct recorded_install {
  std::vector<std::string> files;
  installer_step step() {
    return [this](const std::filesystem::path &file) -> result<void> {
      std::ifstream in(file, std::ios::binary);
      files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      return {};
    };
  }
};

} // namespace

TEST(Minisign, OnlyTheGenuineSignatureInstalls) {
  test_key key, other;
  std::string data = "installer bytes \x01\x02";
  std::string good = key.sign(data);
  std::string flipped = data;
  flipped[3] ^= 1;
  std::string tampered = replace_line(good, 2, "trusted comment: timestamp:2\tfile:setup.exe");
  struct row {
    const char *what;
    std::string data, sig, pub;
    bool ok;
  };
  std::vector<row> rows = {
      {"good, prehashed", data, good, key.public_text(), true},
      {"good, legacy", data, key.sign(data, false), key.public_text(), true},
      {"good, base64 key", data, good, b64(key.public_text()), true},
      {"flipped byte", flipped, good, key.public_text(), false},
      {"other key id", data, good, other.public_text(), false},
      {"signed by other key", data, other.sign(data), key.public_text(), false},
      {"tampered trusted comment", data, tampered, key.public_text(), false},
      {"garbage signature", data, "nonsense", key.public_text(), false},
  };
  for (const auto &r : rows)
    EXPECT_EQ(verify_minisign(r.data, r.sig, r.pub).ok(), r.ok) << r.what;
}

TEST(Minisign, SameKeyIdButOtherKeyIsRefused) {
  test_key key, impostor;
  std::memcpy(impostor.id, key.id, 8);
  auto got = verify_minisign("x", impostor.sign("x"), key.public_text());
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "The update's signature does not match the download.");
}

TEST(Versions, Compare) {
  struct row {
    const char *a, *b;
    int cmp;
  };
  for (auto r : std::vector<row>{{"0.2.1", "0.2.1", 0},
                                  {"0.3.0", "0.2.1", 1},
                                  {"0.10.0", "0.9.9", 1},
                                  {"v1.0.0", "1.0.0", 0},
                                  {"1.0.0-beta.2", "1.0.0", -1},
                                  {"1.0.0-beta.2", "1.0.0-beta.10", -1},
                                  {"1.0.0+build5", "1.0.0", 0}})
    EXPECT_EQ(compare_versions(r.a, r.b), r.cmp) << r.a << " " << r.b;
  EXPECT_FALSE(compare_versions("1.0", "1.0.0"));
}

TEST(Manifest, RefusesPlainHttpOffTheLoopback) {
  shell::json m = {{"version", "1.0.0"},
                   {"platforms", {{"linux-x86_64", {{"url", "http://example.com/x"}, {"signature", "s"}}}}}};
  EXPECT_FALSE(read_manifest(m, "linux-x86_64"));
  m["platforms"]["linux-x86_64"]["url"] = "https://example.com/x";
  EXPECT_TRUE(read_manifest(m, "linux-x86_64"));
  EXPECT_FALSE(read_manifest(m, "windows-x86_64"));
}

TEST(Updater, ChecksDownloadsVerifiesAndInstalls) {
  temp_folder dir;
  test_key key;
  site s;
  s.download = std::string(200000, 'z');
  s.publish("0.3.0", key.sign(s.download));
  recorded_install installs;
  service svc({s.server.base() + "/manifest.json", key.public_text(), "0.2.1", dir.path(),
               "passive", installs.step()});
  auto found = svc.check();
  ASSERT_TRUE(found) << found.error();
  ASSERT_TRUE(found.value());
  EXPECT_EQ(found.value()->version, "0.3.0");
  EXPECT_EQ(found.value()->notes, "Faster.");

  std::vector<std::string> events;
  std::uint64_t total = 0, sum = 0;
  auto done = svc.download_and_install("0.3.0", [&](const shell::json &e) {
    events.push_back(e["event"]);
    if (e["event"] == "Started")
      total = e["data"]["contentLength"].get<std::uint64_t>();
    if (e["event"] == "Progress")
      sum += e["data"]["chunkLength"].get<std::uint64_t>();
  });
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ(events.front(), "Started");
  EXPECT_EQ(events.back(), "Finished");
  EXPECT_EQ(total, s.download.size());
  EXPECT_EQ(sum, s.download.size());
  ASSERT_EQ(installs.files.size(), 1u);
  EXPECT_EQ(installs.files[0], s.download);
}

TEST(Updater, BadSignatureNeverReachesTheInstaller) {
  temp_folder dir;
  test_key key;
  site s;
  s.download = "real installer";
  s.publish("0.3.0", key.sign("another file"));
  recorded_install installs;
  service svc({s.server.base() + "/manifest.json", key.public_text(), "0.2.1", dir.path(),
               "passive", installs.step()});
  ASSERT_TRUE(svc.check());
  auto done = svc.download_and_install("0.3.0", [](const shell::json &) {});
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error(), "The update's signature does not match the download.");
  EXPECT_TRUE(installs.files.empty());
}

TEST(Updater, NothingNewerMeansNoUpdate) {
  temp_folder dir;
  test_key key;
  site s;
  s.download = "x";
  recorded_install installs;
  for (const char *v : {"0.2.1", "0.2.0", "0.2.1-rc.1"}) {
    s.publish(v, key.sign("x"));
    service svc({s.server.base() + "/manifest.json", key.public_text(), "0.2.1", dir.path(),
                 "passive", installs.step()});
    auto found = svc.check();
    ASSERT_TRUE(found) << v;
    EXPECT_FALSE(found.value()) << v;
    EXPECT_FALSE(svc.download_and_install(v, [](const shell::json &) {})) << v;
  }
  EXPECT_TRUE(installs.files.empty());
  s.manifest_status = 500;
  service svc({s.server.base() + "/manifest.json", key.public_text(), "0.2.1", dir.path(),
                 "passive", nullptr});
  EXPECT_FALSE(svc.check());
}

TEST(Updater, StandInRecordsTheInstallerCommand) {
  temp_folder dir;
  test_key key;
  site s;
  s.download = "setup";
  s.publish("1.0.0", key.sign(s.download));
  service svc({s.server.base() + "/manifest.json", key.public_text(), "0.2.1", dir.path(),
                 "passive", nullptr});
  ASSERT_TRUE(svc.check());
  ASSERT_TRUE(svc.download_and_install("1.0.0", [](const shell::json &) {}));
  std::ifstream in(dir.path() / "installer-runs.jsonl");
  std::string line;
  std::getline(in, line);
  auto run = shell::json::parse(line);
  EXPECT_NE(run["program"].get<std::string>().find("quillfern-1.0.0-setup.exe"), std::string::npos);
  EXPECT_EQ(run["args"][0], "/P");
}
