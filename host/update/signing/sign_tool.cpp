// quillfern-sign <secret key file> <file> [<public key>]: writes
// <file>.sig, the file's minisign signature, and with a public key (text or
// base64, as the program's update_pubkey) checks it as the updater will. An
// encrypted key's password comes from QUILLFERN_SIGNING_PASSWORD.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "minisign_signer.hpp"
#include "update/minisign.hpp"

namespace {

bool read_all(const std::filesystem::path &path, std::string &out) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  std::stringstream text;
  text << in.rdbuf();
  out = text.str();
  return true;
}

int refuse(const std::string &line) {
  std::fprintf(stderr, "quillfern-sign: %s\n", line.c_str());
  return 1;
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 3 && argc != 4)
    return refuse("usage: quillfern-sign <secret key file> <file> [<public key>]");
  std::string key_text, data;
  if (!read_all(argv[1], key_text))
    return refuse(std::string("cannot read the secret key file ") + argv[1]);
  if (!read_all(argv[2], data))
    return refuse(std::string("cannot read ") + argv[2]);
  const char *password = std::getenv("QUILLFERN_SIGNING_PASSWORD");
  auto key = quillfern::update::read_secret_key(key_text, password ? password : "");
  if (!key)
    return refuse(key.error());
  std::string name = std::filesystem::path(argv[2]).filename().string();
  std::string trusted = "timestamp:" + std::to_string(std::time(nullptr)) + "\tfile:" + name +
                        "\thashed";
  std::string signature = quillfern::update::sign_minisign(data, key.value(), trusted);
  if (argc == 4) {
    if (auto checked = quillfern::update::verify_minisign(data, signature, argv[3]); !checked)
      return refuse("the program's update key refuses this signature: " + checked.error());
  }
  std::string out_path = std::string(argv[2]) + ".sig";
  std::ofstream out(out_path, std::ios::binary | std::ios::trunc);
  out << signature;
  if (!out)
    return refuse("cannot write " + out_path);
  return 0;
}
