// telemetry.json: what reads as a state writes and reads back the same.

#include "fuzz_input.hpp"
#include "telemetry/telemetry.hpp"

using namespace quillfern;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  auto state = telemetry::parse_state(fuzz::as_text(data, size));
  if (!state)
    return 0;
  auto again = telemetry::parse_state(telemetry::serialise_state(*state));
  QF_FUZZ_CHECK(again && *again == *state, "a written state does not read back");
  return 0;
}
