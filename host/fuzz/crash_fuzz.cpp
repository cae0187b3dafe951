// crash.json and the stack trace text inside it: the record reads back as
// written, and any trace gives at most 60 frames that write as JSON.

#include "crash/crash.hpp"
#include "fuzz_input.hpp"
#include "platform/utf8_text.hpp"

using namespace quillfern;

namespace {

bool same(const crash::saved &a, const crash::saved &b) {
  return a.message == b.message && a.location == b.location && a.thread == b.thread &&
         a.backtrace == b.backtrace && a.app_version == b.app_version && a.at == b.at;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  std::string_view text = fuzz::as_text(data, size);
  if (auto saved = crash::parse_saved(text)) {
    auto again = crash::parse_saved(crash::serialise_saved(*saved));
    QF_FUZZ_CHECK(again && same(*again, *saved), "a written record does not read back");
    (void)crash::crash_event_properties(*saved).dump();
  }
  // The trace alone, as the record's backtrace would carry it.
  auto frames = crash::failure_frames(crash::parse_backtrace(text));
  QF_FUZZ_CHECK(frames.size() <= 60, "more than 60 frames");
  // Texts from a record are UTF-8; only those must write as JSON.
  const bool utf8 = platform::is_valid_utf8(text);
  for (const auto &frame : frames) {
    auto json = crash::build_crash_frame(frame);
    if (utf8)
      (void)json.dump();
  }
  (void)crash::clean_source_path(text);
  return 0;
}
