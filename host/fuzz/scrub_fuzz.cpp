// The scrubber: fields text, known path, HOME and USERPROFILE.

#include "fuzz_input.hpp"
#include "platform/utf8_text.hpp"
#include "scrub/scrub.hpp"

using namespace quillfern;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  auto f = fuzz::fields(fuzz::as_text(data, size), 4);
  scrub::home_values env;
  // An empty or missing field leaves the member untouched, so short inputs also cover a run with
  // no home folder given.
  if (!f[2].empty())
    env.home = std::string(f[2]);
  if (!f[3].empty())
    env.userprofile = std::string(f[3]);
  std::string out = scrub::scrub_personal_data(f[0], {std::string(f[1])}, env);
  // The known path is checked too, since bytes from either argument could reach the output.
  const bool utf8 = platform::is_valid_utf8(f[0]) && platform::is_valid_utf8(f[1]);
  if (utf8)
    QF_FUZZ_CHECK(platform::is_valid_utf8(out), "scrubbing broke UTF-8");
  // Cutting at 500 changes nothing only when the text already fits.
  std::string cleaned = scrub::clean_error(f[0], f[1]);
  QF_FUZZ_CHECK(scrub::first_chars(cleaned, 500) == cleaned, "clean_error over 500 characters");
  return 0;
}
