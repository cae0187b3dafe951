// Minisign keys and signatures: fields data, signature and public key.

#include "fuzz_input.hpp"
#include "update/minisign.hpp"

using namespace quillfern;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  auto f = fuzz::fields(fuzz::as_text(data, size), 3);
  auto checked = update::verify_minisign(f[0], f[1], f[2]);
  QF_FUZZ_CHECK(checked || !checked.error().empty(), "a refusal without a message");
  return 0;
}
