#pragma once
// COM on the calling thread for the duration of a shell call. Shell functions
// (ShellExecuteExW, SHChangeNotify, association queries) need an
// apartment-threaded COM on their thread, and the pool threads that run
// commands never set one up.

#include <windows.h>

namespace quillfern::platform::win32 {

class com_apartment {
public:
  com_apartment();
  /// Balances a successful initialisation (S_OK or S_FALSE).
  ~com_apartment();
  com_apartment(const com_apartment &) = delete;
  com_apartment &operator=(const com_apartment &) = delete;

  /// S_OK: set up here; S_FALSE: this thread already was apartment-threaded;
  /// RPC_E_CHANGED_MODE: the thread is multithreaded, which is kept (the
  /// shell functions work there too, if less well).
  HRESULT status() const { return m_status; }

  /// Tests: called with status() on the guarded thread each time a guard is
  /// taken; null for none.
  using probe_fn = void (*)(HRESULT status);
  static void set_probe(probe_fn probe);

private:
  HRESULT m_status;
};

} // namespace quillfern::platform::win32
