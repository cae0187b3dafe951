#pragma once
// Small COM helpers: an owning interface pointer, WebView2 strings, and
// handler objects that forward Invoke to a function.

#include <windows.h>
#include <objbase.h>

#include <atomic>
#include <functional>
#include <string>
#include <utility>

#include "platform/win32/wide_text.hpp"

namespace quillfern::shell::win32 {

/// Owns one reference to a COM object.
template <class T> class com_ptr {
public:
  com_ptr() = default;
  com_ptr(std::nullptr_t) {}
  /// Takes a reference the caller already holds.
  static com_ptr adopt(T *p) {
    com_ptr out;
    out.m_p = p;
    return out;
  }
  /// Adds a reference of its own.
  static com_ptr share(T *p) {
    if (p)
      p->AddRef();
    return adopt(p);
  }
  com_ptr(const com_ptr &o) : m_p(o.m_p) {
    if (m_p)
      m_p->AddRef();
  }
  com_ptr(com_ptr &&o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
  com_ptr &operator=(com_ptr o) noexcept {
    std::swap(m_p, o.m_p);
    return *this;
  }
  ~com_ptr() { reset(); }

  void reset() {
    if (T *p = std::exchange(m_p, nullptr))
      p->Release();
  }
  T *get() const { return m_p; }
  T *operator->() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }
  /// For out parameters; drops what is held first.
  T **put() {
    reset();
    return &m_p;
  }
  /// QueryInterface for `U` with its IID; empty when the object lacks it.
  template <class U> com_ptr<U> query(const IID &iid) const {
    com_ptr<U> out;
    if (m_p)
      m_p->QueryInterface(iid, reinterpret_cast<void **>(out.put()));
    return out;
  }

private:
  T *m_p = nullptr;
};

/// Takes a string the callee allocated with CoTaskMemAlloc; empty for null.
inline std::string take_co_string(LPWSTR s) {
  std::string out = s ? platform::win32::narrow(s) : std::string();
  ::CoTaskMemFree(s);
  return out;
}

/// IUnknown for a heap object that implements `I`: it starts with one
/// reference and deletes itself at the last Release. `Derived` names the
/// IIDs it answers to besides IUnknown in `implements(riid)`, and may hand out
/// other objects' interfaces in `query_other(riid, out)`.
template <class Derived, class I> class com_object : public I {
public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **out) override {
    if (!out)
      return E_POINTER;
    auto *self = static_cast<Derived *>(this);
    if (IsEqualIID(riid, IID_IUnknown) || self->implements(riid)) {
      *out = static_cast<I *>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return self->query_other(riid, out);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --m_refs;
    if (left == 0)
      delete static_cast<Derived *>(this);
    return left;
  }

  HRESULT query_other(REFIID, void **) { return E_NOINTERFACE; }

private:
  std::atomic<ULONG> m_refs{1};
};

/// A handler object for one WebView2 callback interface `I`, whose only
/// method past IUnknown is Invoke(Args...).
template <class I, class... Args>
class handler final : public com_object<handler<I, Args...>, I> {
public:
  using fn = std::function<HRESULT(Args...)>;
  handler(const IID &iid, fn f) : m_iid(iid), m_fn(std::move(f)) {}

  bool implements(REFIID riid) const { return IsEqualIID(riid, m_iid); }
  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override {
    try {
      return m_fn(args...);
    } catch (...) {
      return E_FAIL;
    }
  }

private:
  IID m_iid;
  fn m_fn;
};

/// A new handler, owned by the returned pointer.
template <class I, class... Args, class F>
com_ptr<I> make_handler(const IID &iid, F f) {
  return com_ptr<I>::adopt(
      new handler<I, Args...>(iid, std::function<HRESULT(Args...)>(std::move(f))));
}

} // namespace quillfern::shell::win32
