// The throw hook: the linker sends every call of __cxa_throw (the program's
// and the static libstdc++'s) here first (--wrap, set in CMake).


#include "platform/throw_trace.hpp"

extern "C" [[noreturn]] void __real___cxa_throw(void *, void *, void (*)(void *));

extern "C" [[noreturn]] void __wrap___cxa_throw(void *object, void *type,
                                                void (*destroy)(void *)) {
  quillfern::platform::note_throw(object);
  __real___cxa_throw(object, type, destroy);
}

namespace quillfern::platform {
bool throw_stacks_recorded() noexcept { return true; }
} // namespace quillfern::platform
