#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "shell/win32/slice_stream.hpp"

using namespace quillfern::shell::win32;

namespace {

/// A 1000-byte file whose byte i is i % 251.
std::wstring make_file() {
  wchar_t dir[MAX_PATH], path[MAX_PATH];
  ::GetTempPathW(MAX_PATH, dir);
  ::GetTempFileNameW(dir, L"qfs", 0, path);
  std::vector<char> data(1000);
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<char>(i % 251);
  HANDLE h = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD n = 0;
  ::WriteFile(h, data.data(), static_cast<DWORD>(data.size()), &n, nullptr);
  ::CloseHandle(h);
  return path;
}

std::string read_all(IStream *s, ULONG chunk) {
  std::string out;
  std::vector<char> buffer(chunk);
  for (;;) {
    ULONG got = 0;
    HRESULT hr = s->Read(buffer.data(), chunk, &got);
    out.append(buffer.data(), got);
    if (hr != S_OK || got == 0)
      return out;
  }
}

} // namespace

TEST(slice_stream, holds_exactly_its_slice_whatever_the_read_size) {
  std::wstring path = make_file();
  struct slice_case {
    std::uint64_t offset, length;
    ULONG chunk;
  };
  const slice_case cases[] = {{100, 100, 4096}, {100, 100, 7}, {0, 1000, 333}, {999, 1, 16}, {500, 0, 16}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.offset);
    IStream *s = open_slice_stream(path, c.offset, c.length);
    ASSERT_NE(s, nullptr);
    STATSTG stat{};
    ASSERT_EQ(s->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.cbSize.QuadPart, c.length);
    std::string got = read_all(s, c.chunk);
    ASSERT_EQ(got.size(), c.length);
    for (std::size_t i = 0; i < got.size(); ++i)
      ASSERT_EQ(static_cast<unsigned char>(got[i]), (c.offset + i) % 251) << "byte " << i;
    s->Release();
  }
  ::DeleteFileW(path.c_str());
}

TEST(slice_stream, seeks_within_the_slice_and_no_further) {
  std::wstring path = make_file();
  IStream *s = open_slice_stream(path, 100, 100);
  ASSERT_NE(s, nullptr);
  LARGE_INTEGER move{};
  ULARGE_INTEGER at{};
  move.QuadPart = 90;
  ASSERT_EQ(s->Seek(move, STREAM_SEEK_SET, &at), S_OK);
  EXPECT_EQ(at.QuadPart, 90u);
  EXPECT_EQ(read_all(s, 64).size(), 10u);
  move.QuadPart = 500;
  ASSERT_EQ(s->Seek(move, STREAM_SEEK_SET, &at), S_OK);
  EXPECT_EQ(at.QuadPart, 100u);
  move.QuadPart = -1;
  EXPECT_NE(s->Seek(move, STREAM_SEEK_SET, &at), S_OK);
  s->Release();
  ::DeleteFileW(path.c_str());
}

TEST(slice_stream, a_missing_file_gives_no_stream) {
  EXPECT_EQ(open_slice_stream(L"C:\\no such folder\\no such file", 0, 1), nullptr);
}
