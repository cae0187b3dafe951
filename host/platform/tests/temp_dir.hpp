#pragma once
// A fresh folder per test, also used as TMPDIR while the test runs.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "testing/env.hpp"

namespace quillfern::testing {

class temp_dir {
public:
  temp_dir() {
    std::random_device random;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100 && m_path.empty(); ++attempt) {
      auto candidate = base / ("qf-test-" + std::to_string(random()));
      if (std::filesystem::create_directory(candidate))
        m_path = candidate.generic_string();
    }
    if (m_path.empty())
      throw std::runtime_error("no temporary folder");
    // TMPDIR on POSIX, TMP and TEMP on Windows.
    for (const char *name : {"TMPDIR", "TMP", "TEMP"})
      m_env.push_back(std::make_unique<env_guard>(name, m_path));
  }
  ~temp_dir() {
    m_env.clear();
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  temp_dir(const temp_dir &) = delete;
  temp_dir &operator=(const temp_dir &) = delete;

  const std::string &path() const { return m_path; }
  std::string operator/(std::string_view name) const {
    return m_path + "/" + std::string(name);
  }
  std::string write(std::string_view name, std::string_view bytes) const {
    std::string p = *this / name;
    // The names are UTF-8 on every system.
    const std::filesystem::path fp(std::u8string(p.begin(), p.end()));
    std::filesystem::create_directories(fp.parent_path());
    std::ofstream(fp, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
  }

private:
  std::string m_path;
  std::vector<std::unique_ptr<env_guard>> m_env;
};

inline std::string read_all(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace quillfern::testing
