/*
 * Turns the site's RSS feed into release notes and picks one for a given version. A request
 * fetches the feed with a time and size limit, repairs its UTF-8, and passes it to parse_feed,
 * which drives the pull reader and keeps the items whose link or title names a version. The lookup
 * then compares versions with trailing zeros removed and returns the match as JSON. Failures of
 * the fetch end in a line on standard error and a JSON null, so the caller gets null both then and
 * when no note fits.
 */
#include "whats_new.hpp"

#include <cstdio>

#include "net/http_client.hpp"
#include "xml_pull.hpp"

namespace quillfern::whats_new {

namespace {

std::string trim(std::string_view s) {
  const char *ws = " \t\r\n";
  std::size_t b = s.find_first_not_of(ws);
  // A blank string must leave here, since the last search would find nothing either and the length
  // would be meaningless.
  if (b == std::string_view::npos)
    return {};
  std::size_t e = s.find_last_not_of(ws);
  return std::string(s.substr(b, e - b + 1));
}

// Removes each leading lowercase "v", so "vv10.0" gives "10.0"; a capital "V" stays and makes the
// candidate fail is_version.
std::string strip_v(std::string_view s) {
  while (!s.empty() && s.front() == 'v')
    s.remove_prefix(1);
  return std::string(s);
}

// Accepts two or more non-empty groups of digits joined by dots. "0.4" passes; "1", "1..2" and
// "1.2-beta" don't.
bool is_version(std::string_view s) {
  if (s.find('.') == std::string_view::npos)
    return false;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = s.find('.', start);
    // For the last part the count is npos, which makes substr take the rest of the string.
    std::string_view part = s.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (part.empty())
      return false;
    for (char c : part)
      if (c < '0' || c > '9')
        return false;
    if (dot == std::string_view::npos)
      return true;
    start = dot + 1;
  }
}

// The link's fragment is tried first, and the title only when the fragment is missing or no
// version.
std::optional<std::string> version_of(const std::string &title, const std::string &link) {
  if (auto hash = link.find('#'); hash != std::string::npos) {
    std::string candidate = strip_v(std::string_view(link).substr(hash + 1));
    if (is_version(candidate))
      return candidate;
  }
  // "0.2.1 (June)" is cut to "0.2.1". With none of these characters present, the cut is npos and
  // the whole title is the candidate.
  std::size_t cut = title.find_first_of(" (:");
  std::string candidate = strip_v(std::string_view(title).substr(0, cut));
  if (is_version(candidate))
    return candidate;
  return std::nullopt;
}

std::string shrink(std::string_view v) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = v.find('.', start);
    parts.emplace_back(v.substr(start, dot == std::string_view::npos ? dot : dot - start));
    if (dot == std::string_view::npos)
      break;
    start = dot + 1;
  }
  while (parts.size() > 2 && parts.back() == "0")
    parts.pop_back();
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i)
    out += (i ? "." : "") + parts[i];
  return out;
}

/// Invalid UTF-8 sequences become U+FFFD.
std::string valid_utf8(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    unsigned char c = static_cast<unsigned char>(in[i]);
    // The lead byte's high bits give the sequence length; 0 marks a byte that can't start one,
    // such as a stray continuation byte.
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    bool ok = len > 0 && i + len <= in.size();
    unsigned long code = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (std::size_t k = 1; ok && k < len; ++k) {
      unsigned char d = static_cast<unsigned char>(in[i + k]);
      if ((d & 0xC0) != 0x80)
        ok = false;
      code = (code << 6) | (d & 0x3F);
    }
    if (ok) {
      // Smallest code point allowed for each length, indexed by `len`. It rejects overlong forms:
      // C0 80 decodes to 0, below the 0x80 that two bytes require.
      static const unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
      ok = code >= least[len] && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
    }
    if (ok) {
      out.append(in.substr(i, len));
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      // Moves on by one byte only, so valid characters after a broken lead byte survive: E2 41
      // becomes U+FFFD and "A". An encoded surrogate, ED A0 80, gives three replacements.
      ++i;
    }
  }
  return out;
}

} // namespace

// `item` is set only between an item's tags, and `current` names the field being collected in
// `buffer`. The link has its own variable because it serves only to find the version.
std::vector<release_note> parse_feed(std::string_view text) {
  std::vector<release_note> notes;
  xml_pull reader(text);
  std::optional<release_note> item;
  std::string link;
  std::optional<std::string> current;
  std::string buffer;
  while (true) {
    xml_event ev = reader.next();
    switch (ev) {
    case xml_event::start:
      if (reader.name() == "item") {
        item = release_note{};
        link.clear();
        current.reset();
      } else if (item) {
        // Each start tag within an item takes over as the field and empties the buffer, so a
        // nested element discards what its parent had gathered.
        current = reader.name();
        buffer.clear();
      }
      break;
    case xml_event::text:
    case xml_event::cdata:
    case xml_event::reference:
      // One field can arrive in several pieces: "a &amp; b" comes as text, reference, text.
      buffer += reader.text();
      break;
    case xml_event::end:
      if (item && current && reader.name() == *current) {
        std::string value = trim(buffer);
        if (*current == "title")
          item->title = std::move(value);
        else if (*current == "link")
          link = std::move(value);
        else if (*current == "pubDate")
          item->date = std::move(value);
        else if (*current == "content:encoded")
          item->html = std::move(value);
        current.reset();
      } else if (item && reader.name() == "item") {
        // Decided at the item's end because title and link may come in either order. An item
        // without a version is dropped.
        if (auto version = version_of(item->title, link)) {
          item->version = *version;
          notes.push_back(std::move(*item));
        }
        item.reset();
        current.reset();
      }
      break;
    // These leave `current` and `buffer` alone, so a comment or a <br/> inside a field doesn't
    // interrupt it.
    case xml_event::empty:
    case xml_event::other:
      break;
    // Both endings return the finished notes; an item still open is discarded.
    case xml_event::eof:
    case xml_event::error:
      return notes;
    }
  }
}

bool same_version(std::string_view a, std::string_view b) { return shrink(a) == shrink(b); }

shell::json to_json(const release_note &note) {
  shell::json out = shell::json::object();
  out["version"] = note.version;
  out["title"] = note.title;
  out["date"] = note.date;
  out["html"] = note.html;
  return out;
}

shell::json whats_new(const std::string &site_base, const std::string &version, bool latest) {
  net::http_request request;
  request.url = site_base + "/rss.xml";
  request.timeout = std::chrono::seconds(10);
  request.max_body = max_feed_bytes;
  request.headers = {{"Accept", "*/*"}};
  auto answer = net::send(request);
  std::string failure;
  if (!answer)
    failure = answer.error();
  else if (!answer.value().success())
    failure = "rss.xml answered " + net::status_text(answer.value().status);
  if (!failure.empty()) {
    std::fprintf(stderr, "No release notes: %s\n", failure.c_str());
    return nullptr;
  }
  // Repairs the bytes before parsing, so that the strings put into the JSON are valid UTF-8.
  std::vector<release_note> notes = parse_feed(valid_utf8(answer.value().body));
  for (const auto &note : notes)
    if (same_version(note.version, version))
      return to_json(note);
  // Takes the feed's first note as the newest; versions aren't compared for order, so this relies
  // on the feed listing the newest first.
  if (latest && !notes.empty())
    return to_json(notes.front());
  return nullptr;
}

void register_whats_new_command(shell::command_table &table, std::string site_base) {
  // The HTTP client blocks, so the job runs on a blocking thread of the pool.
  table.add("whats_new", shell::run_kind::blocking,
            [site_base](const shell::request &req) -> shell::json {
              std::string version = shell::arg<std::string>(req, "version");
              bool latest = shell::arg<bool>(req, "latest");
              return whats_new(site_base, version, latest);
            });
}

} // namespace quillfern::whats_new
