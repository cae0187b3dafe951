// The throw hook: the program's own __cxa_throw takes the place of the C++
// run time's (which it then calls), for throws in the program and in
// libstdc++ alike.

#include <dlfcn.h>


#include "platform/throw_trace.hpp"

// clang's address sanitizer links its own __cxa_throw into the program;
// that build goes without throw stacks.
#if defined(__clang__) && defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QF_NO_THROW_HOOK 1
#endif
#endif

namespace quillfern::platform {
bool throw_stacks_recorded() noexcept {
#if defined(QF_NO_THROW_HOOK)
  return false;
#else
  return true;
#endif
}
} // namespace quillfern::platform

#if !defined(QF_NO_THROW_HOOK)
using cxa_throw_fn = void (*)(void *, void *, void (*)(void *));

extern "C" [[noreturn]] void __cxa_throw(void *object, void *type,
                                         void (*destroy)(void *)) {
  static const auto next = reinterpret_cast<cxa_throw_fn>(::dlsym(RTLD_NEXT, "__cxa_throw"));
  quillfern::platform::note_throw(object);
  next(object, type, destroy);
  __builtin_unreachable();
}
#endif
