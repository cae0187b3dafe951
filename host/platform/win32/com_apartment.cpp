#include "com_apartment.hpp"

#include <objbase.h>

#include <atomic>

namespace quillfern::platform::win32 {

namespace {
std::atomic<com_apartment::probe_fn> g_probe{nullptr};
}

com_apartment::com_apartment()
    : m_status(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED |
                                             COINIT_DISABLE_OLE1DDE)) {
  if (probe_fn probe = g_probe.load())
    probe(m_status);
}

com_apartment::~com_apartment() {
  if (SUCCEEDED(m_status))
    ::CoUninitialize();
}

void com_apartment::set_probe(probe_fn probe) { g_probe.store(probe); }

} // namespace quillfern::platform::win32
