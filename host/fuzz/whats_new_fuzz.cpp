// The release-notes feed reader: any text, a list of notes that each name a
// version and write as JSON.

#include "fuzz_input.hpp"
#include "platform/utf8_text.hpp"
#include "whats_new/whats_new.hpp"

using namespace quillfern;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  std::string_view text = fuzz::as_text(data, size);
  // The command reads the body as UTF-8 first; only then must notes write.
  const bool utf8 = platform::is_valid_utf8(text);
  for (const auto &note : whats_new::parse_feed(text)) {
    QF_FUZZ_CHECK(note.version.find('.') != std::string::npos, "a note without a version");
    QF_FUZZ_CHECK(whats_new::same_version(note.version, note.version), "version differs from itself");
    if (utf8)
      (void)whats_new::to_json(note).dump();
  }
  auto two = fuzz::fields(text, 2);
  QF_FUZZ_CHECK(whats_new::same_version(two[0], two[1]) == whats_new::same_version(two[1], two[0]),
                "same_version is not symmetric");
  return 0;
}
