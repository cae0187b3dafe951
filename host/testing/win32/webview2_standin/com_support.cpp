#include "com_support.hpp"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "standin_log.hpp"

namespace standin {

GUID guid(const char *t) {
  GUID g{};
  unsigned long d1 = 0;
  unsigned int d2 = 0, d3 = 0, b[8] = {};
  std::sscanf(t, "%8lx-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x", &d1, &d2, &d3, &b[0], &b[1], &b[2],
              &b[3], &b[4], &b[5], &b[6], &b[7]);
  g.Data1 = d1;
  g.Data2 = static_cast<unsigned short>(d2);
  g.Data3 = static_cast<unsigned short>(d3);
  for (int i = 0; i < 8; ++i)
    g.Data4[i] = static_cast<unsigned char>(b[i]);
  return g;
}

std::string guid_text(const GUID &g) {
  char out[40];
  std::snprintf(out, sizeof out, "%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                static_cast<unsigned long>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1],
                g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return out;
}

std::string utf8(const wchar_t *text) {
  if (!text)
    return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n - 1 : 0, '\0');
  if (n > 1)
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  return out;
}

std::string utf8(const std::wstring &text) { return utf8(text.c_str()); }

std::wstring wide(const std::string &text) {
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

wchar_t *task_string(const std::wstring &text) {
  auto *out = static_cast<wchar_t *>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  if (out)
    std::wmemcpy(out, text.c_str(), text.size() + 1);
  return out;
}

namespace {

const GUID iid_unknown = guid("00000000-0000-0000-c000-000000000046");

HRESULT STDMETHODCALLTYPE query_interface(object *self, REFIID riid, void **out) {
  if (!out)
    return E_POINTER;
  bool known = IsEqualGUID(riid, iid_unknown);
  for (const GUID &g : self->iids)
    known = known || IsEqualGUID(riid, g);
  if (!IsEqualGUID(riid, iid_unknown))
    log_line({{"ev", "qi"},
              {"iface", self->name},
              {"iid", guid_text(riid)},
              {"ok", known},
              {"view", self->view}});
  if (!known) {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  self->refs++;
  *out = self;
  return S_OK;
}

ULONG STDMETHODCALLTYPE add_ref_impl(object *self) { return ++self->refs; }

ULONG STDMETHODCALLTYPE release_impl(object *self) {
  long left = --self->refs;
  if (left == 0 && self->destroy)
    self->destroy(self);
  return static_cast<ULONG>(left < 0 ? 0 : left);
}

// A call to a slot the stand-in does not implement: the caller's declaration
// and the IDL disagree, or the program uses a method we never expected.
template <int S> HRESULT STDMETHODCALLTYPE unexpected(object *self) {
  log_line({{"ev", "unexpected"}, {"iface", self->name}, {"slot", S}, {"view", self->view}});
  return E_NOTIMPL;
}

constexpr int max_slots = 72;

template <int... S> void fill_stubs(void **table, int count, std::integer_sequence<int, S...>) {
  ((S < count ? (table[S] = fn(&unexpected<S>), 0) : 0), ...);
}

} // namespace

void **make_vtable(int count, std::initializer_list<slot> slots) {
  if (count > max_slots)
    std::abort();
  auto **table = new void *[count];
  fill_stubs(table, count, std::make_integer_sequence<int, max_slots>{});
  table[0] = fn(&query_interface); // QueryInterface
  table[1] = fn(&add_ref_impl);    // AddRef
  table[2] = fn(&release_impl);    // Release
  for (const slot &s : slots)
    table[s.index] = s.fn;
  return table;
}

} // namespace standin
