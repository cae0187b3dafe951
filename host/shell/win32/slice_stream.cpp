#include "slice_stream.hpp"

#include <mutex>

#include "com_helpers.hpp"

namespace quillfern::shell::win32 {

namespace {

class slice_stream final : public com_object<slice_stream, IStream> {
public:
  slice_stream(HANDLE file, std::uint64_t offset, std::uint64_t length)
      : m_file(file), m_offset(offset), m_length(length) {
    // Free-threaded: the web view may read it from any thread, and a read
    // marshalled to the main thread would hold the window.
    ::CoCreateFreeThreadedMarshaler(static_cast<IStream *>(this), &m_marshaler);
  }
  ~slice_stream() {
    if (m_marshaler)
      m_marshaler->Release();
    ::CloseHandle(m_file);
  }

  bool implements(REFIID riid) const {
    return IsEqualIID(riid, IID_ISequentialStream) || IsEqualIID(riid, IID_IStream);
  }
  HRESULT query_other(REFIID riid, void **out) {
    if (IsEqualIID(riid, IID_IMarshal) && m_marshaler)
      return m_marshaler->QueryInterface(riid, out);
    return E_NOINTERFACE;
  }

  HRESULT STDMETHODCALLTYPE Read(void *buffer, ULONG wanted, ULONG *got) override {
    std::lock_guard lock(m_mutex);
    ULONG done = 0;
    std::uint64_t left = m_length - m_pos;
    ULONG count = static_cast<ULONG>(std::min<std::uint64_t>(wanted, left));
    while (done < count) {
      OVERLAPPED at{};
      std::uint64_t where = m_offset + m_pos;
      at.Offset = static_cast<DWORD>(where);
      at.OffsetHigh = static_cast<DWORD>(where >> 32);
      DWORD n = 0;
      if (!::ReadFile(m_file, static_cast<char *>(buffer) + done, count - done, &n, &at) ||
          n == 0)
        break;
      done += n;
      m_pos += n;
    }
    if (got)
      *got = done;
    return done < wanted ? S_FALSE : S_OK;
  }
  HRESULT STDMETHODCALLTYPE Write(const void *, ULONG, ULONG *) override {
    return STG_E_ACCESSDENIED;
  }
  HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin,
                                 ULARGE_INTEGER *position) override {
    std::lock_guard lock(m_mutex);
    std::int64_t base = origin == STREAM_SEEK_SET   ? 0
                        : origin == STREAM_SEEK_CUR ? static_cast<std::int64_t>(m_pos)
                        : origin == STREAM_SEEK_END ? static_cast<std::int64_t>(m_length)
                                                    : -1;
    if (base < 0)
      return STG_E_INVALIDFUNCTION;
    std::int64_t target = base + move.QuadPart;
    if (target < 0)
      return STG_E_INVALIDFUNCTION;
    m_pos = std::min<std::uint64_t>(static_cast<std::uint64_t>(target), m_length);
    if (position)
      position->QuadPart = m_pos;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CopyTo(IStream *, ULARGE_INTEGER, ULARGE_INTEGER *,
                                   ULARGE_INTEGER *) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
    return STG_E_INVALIDFUNCTION;
  }
  HRESULT STDMETHODCALLTYPE Stat(STATSTG *stat, DWORD) override {
    if (!stat)
      return E_POINTER;
    *stat = STATSTG{};
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = m_length;
    stat->grfMode = STGM_READ;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IStream **) override { return E_NOTIMPL; }

private:
  IUnknown *m_marshaler = nullptr;
  std::mutex m_mutex;
  HANDLE m_file;
  std::uint64_t m_offset;
  std::uint64_t m_length;
  std::uint64_t m_pos = 0;
};

} // namespace

IStream *open_slice_stream(const std::wstring &path, std::uint64_t offset,
                           std::uint64_t length) {
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return nullptr;
  return new slice_stream(file, offset, length);
}

} // namespace quillfern::shell::win32
