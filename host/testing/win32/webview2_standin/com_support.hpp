#pragma once
// COM plumbing of the stand-in runtime. Objects are plain structs whose first
// member is a vtable pointer; a vtable is an array of function pointers built
// by slot number (0-2 are IUnknown's), never from a declared C++ interface.

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace standin {

/// Calls slot `slot` of the COM object `obj` (a pointer to a vtable pointer).
template <class... A> HRESULT call(void *obj, int slot, A... args) {
  using fn = HRESULT(STDMETHODCALLTYPE *)(void *, A...);
  void **vtbl = *static_cast<void ***>(obj);
  return reinterpret_cast<fn>(vtbl[slot])(obj, args...);
}
inline ULONG add_ref(void *obj) {
  using fn = ULONG(STDMETHODCALLTYPE *)(void *);
  return reinterpret_cast<fn>((*static_cast<void ***>(obj))[1])(obj);
}
inline ULONG release(void *obj) {
  using fn = ULONG(STDMETHODCALLTYPE *)(void *);
  return reinterpret_cast<fn>((*static_cast<void ***>(obj))[2])(obj);
}

GUID guid(const char *text); // "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx"
std::string guid_text(const GUID &g);

std::string utf8(const wchar_t *text);
std::string utf8(const std::wstring &text);
std::wstring wide(const std::string &text);
/// A copy the caller frees with CoTaskMemFree, as the interfaces require.
wchar_t *task_string(const std::wstring &text);

struct object;
using destroy_fn = void (*)(object *);

/// Header of every stand-in object.
struct object {
  void **vtbl;
  std::atomic<long> refs{1};
  const char *name = "";        // interface name, for the log
  std::vector<GUID> iids;       // interfaces this object answers besides IUnknown
  destroy_fn destroy = nullptr; // null: the object lives as long as the process
  int view = -1;                // web view index, -1 when none
};

/// One vtable slot: its number in Microsoft's IDL and our function.
struct slot {
  int index;
  void *fn;
};
template <class F> void *fn(F f) { return reinterpret_cast<void *>(f); }

/// A vtable of `count` slots: IUnknown's three, the given ones, and for every
/// other slot a function that logs an unexpected call with its slot number.
void **make_vtable(int count, std::initializer_list<slot> slots);

/// Releases and forgets a held pointer.
template <class T> void drop(T *&p) {
  if (p)
    release(p);
  p = nullptr;
}

} // namespace standin
