// Glob patterns: fields pattern and text. Any pattern compiles or fails
// with a message; an escaped text matches itself only, and "*" around an
// escaped text finds it anywhere.

#include "config/glob_pattern.hpp"
#include "fuzz_input.hpp"

using namespace quillfern;
using config::glob_pattern;

namespace {

std::string escaped(std::string_view text) {
  std::string out;
  for (char c : text)
    out.append({'\\', c});
  return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  auto f = fuzz::fields(fuzz::as_text(data, size), 2);
  auto pattern = glob_pattern::compile(f[0]);
  if (pattern)
    (void)pattern.value().matches(f[1]);
  else
    QF_FUZZ_CHECK(!pattern.error().empty(), "a failure without a message");

  auto exact = glob_pattern::compile(escaped(f[1]));
  QF_FUZZ_CHECK(exact, "an escaped text does not compile");
  QF_FUZZ_CHECK(exact.value().matches(f[1]), "an escaped text does not match itself");
  QF_FUZZ_CHECK(exact.value().matches(f[0]) == (f[0] == f[1]), "an escaped text matches another");

  auto around = glob_pattern::compile("*" + escaped(f[0]) + "*");
  QF_FUZZ_CHECK(around, "a wrapped text does not compile");
  QF_FUZZ_CHECK(around.value().matches(f[1]) == (f[1].find(f[0]) != std::string_view::npos),
                "\"*\" around a text disagrees with a search");
  return 0;
}
