// The announcements document: any JSON body gives a list whose entries read
// back as themselves.

#include "announcements/announcements.hpp"
#include "fuzz_input.hpp"

using namespace quillfern;
using shell::json;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  std::string_view text = fuzz::as_text(data, size);
  json document = json::parse(text, nullptr, /* allow_exceptions */ false);
  if (document.is_discarded())
    return 0;
  json list = announcements::read_document(document);
  QF_FUZZ_CHECK(list.is_array(), "the answer is not a list");
  for (const json &entry : list) {
    auto again = announcements::read_announcement(entry);
    QF_FUZZ_CHECK(again && *again == entry, "a written announcement does not read back");
    QF_FUZZ_CHECK(entry["action"]["url"].get<std::string>().starts_with("https://"),
                  "an action that is not https");
    (void)entry.dump();
  }
  (void)announcements::read_announcement(document);
  return 0;
}
