#include "platform/throw_trace.hpp"

#include <cstring>
#include <exception>

namespace quillfern::platform {

namespace {

constexpr std::size_t max_addresses = 64;

struct throw_record {
  void *object = nullptr;
  std::size_t count = 0;
  void *addresses[max_addresses];
};

thread_local throw_record t_last;

// The thrown object behind an exception_ptr: the C++ run times we build with
// (libstdc++ on every system) keep exactly that pointer in it.
void *thrown_object(const std::exception_ptr &ex) {
  static_assert(sizeof ex == sizeof(void *));
  void *object = nullptr;
  std::memcpy(&object, static_cast<const void *>(&ex), sizeof object);
  return object;
}

} // namespace

void note_throw(void *object) noexcept {
  // A record half written (a throw inside the capture) is never matched.
  t_last.object = nullptr;
  t_last.count = detail::capture_addresses(t_last.addresses, max_addresses);
  t_last.object = object;
}

std::optional<std::vector<stack_frame>> current_exception_stack(std::size_t limit) {
  if (!throw_stacks_recorded() || !t_last.object)
    return std::nullopt;
  auto ex = std::current_exception();
  if (!ex || thrown_object(ex) != t_last.object)
    return std::nullopt;
  return detail::describe_addresses(t_last.addresses, t_last.count, limit);
}

} // namespace quillfern::platform
