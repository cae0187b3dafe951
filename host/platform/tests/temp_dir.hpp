#pragma once
// A fresh folder per test, also used as TMPDIR while the test runs.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace quillfern::testing {

class temp_dir {
public:
  temp_dir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "qf-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
      throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
    if (const char *old = std::getenv("TMPDIR"))
      m_old_tmpdir = old;
    m_had_tmpdir = std::getenv("TMPDIR") != nullptr;
    ::setenv("TMPDIR", m_path.c_str(), 1);
  }
  ~temp_dir() {
    if (m_had_tmpdir)
      ::setenv("TMPDIR", m_old_tmpdir.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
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
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    std::ofstream(p, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
  }

private:
  std::string m_path;
  std::string m_old_tmpdir;
  bool m_had_tmpdir = false;
};

inline std::string read_all(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace quillfern::testing
