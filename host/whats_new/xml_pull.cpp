/*
 * Walks an XML string by position and returns one event per call, with the tag name or text left
 * in members that the next call clears. Markup goes to the tag reader, references to their
 * decoder, and other characters come out as plain text. A stack of open element names checks that
 * tags nest properly, and input that ends with an element open is an error. The first error is
 * final: later calls return it again without reading on.
 */
#include "xml_pull.hpp"

#include <cctype>

namespace quillfern::whats_new {

namespace {

// Bytes from 0x80 up are accepted, so names with multi-byte UTF-8 characters pass without being
// decoded. The unsigned cast is needed because isalnum is undefined for negative values other than
// EOF.
bool name_char(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == ':' || c == '_' || c == '-' || c == '.' || u >= 0x80;
}

} // namespace

// Surrogates and values above 0x10FFFF give an empty string. Otherwise the lead byte carries the
// top bits and each further byte six more: 0x2014 becomes E2 80 94.
std::string utf8_of(unsigned long code) {
  std::string out;
  if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    return out;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

// Leaves the position just after the end marker, or unchanged when the marker isn't found, in
// which case the callers fail.
bool xml_pull::skip_past(std::string_view end) {
  std::size_t at = m_in.find(end, m_pos);
  if (at == std::string_view::npos)
    return false;
  m_pos = at + end.size();
  return true;
}

xml_event xml_pull::next() {
  if (m_failed)
    return xml_event::error;
  m_name.clear();
  m_text.clear();
  // A document cut off inside an element ends in an error here, not in a normal end of input.
  if (m_pos >= m_in.size())
    return m_open.empty() ? xml_event::eof : (m_failed = true, xml_event::error);
  char c = m_in[m_pos];
  if (c == '<')
    return tag();
  if (c == '&')
    return reference();
  // Text stops at a reference as well as at a tag, so callers must join the pieces of one
  // element's content.
  std::size_t stop = m_in.find_first_of("<&", m_pos);
  if (stop == std::string_view::npos)
    stop = m_in.size();
  m_text.assign(m_in.substr(m_pos, stop - m_pos));
  m_pos = stop;
  return xml_event::text;
}

xml_event xml_pull::reference() {
  std::size_t semi = m_in.find(';', m_pos);
  // A bare "&" with no semicolon within 32 characters makes the document malformed, unlike an
  // unknown name, which only yields empty text.
  if (semi == std::string_view::npos || semi - m_pos > 32) {
    m_failed = true;
    return xml_event::error;
  }
  std::string_view body = m_in.substr(m_pos + 1, semi - m_pos - 1);
  // The position moves on before decoding, so an unknown or invalid reference is passed over and
  // the walk continues.
  m_pos = semi + 1;
  if (body == "quot")
    m_text = "\"";
  else if (body == "apos")
    m_text = "'";
  else if (body == "amp")
    m_text = "&";
  else if (body == "lt")
    m_text = "<";
  else if (body == "gt")
    m_text = ">";
  else if (body.size() > 1 && body[0] == '#') {
    // Only a lowercase "x" marks hexadecimal; "&#X41;" is read as decimal, stops at the "X" and
    // gives empty text.
    bool hex = body[1] == 'x';
    std::string_view digits = body.substr(hex ? 2 : 1);
    unsigned long code = 0;
    // Eight digits at most keep the value within 32 bits, the smallest size unsigned long can
    // have, so the sum below can't wrap around.
    bool ok = !digits.empty() && digits.size() <= 8;
    for (char d : digits) {
      if (!ok)
        break;
      int v;
      if (d >= '0' && d <= '9')
        v = d - '0';
      else if (hex && d >= 'a' && d <= 'f')
        v = d - 'a' + 10;
      else if (hex && d >= 'A' && d <= 'F')
        v = d - 'A' + 10;
      else {
        ok = false;
        break;
      }
      code = code * (hex ? 16 : 10) + static_cast<unsigned long>(v);
    }
    if (ok)
      m_text = utf8_of(code);
  }
  return xml_event::reference;
}

xml_event xml_pull::tag() {
  std::string_view rest = m_in.substr(m_pos);
  auto fail = [this] {
    m_failed = true;
    return xml_event::error;
  };
  // Comments and CDATA must be tested before the general "<!" case, which would match them too.
  // rfind from position 0 can match only at the start, so it works as a prefix test.
  if (rest.rfind("<!--", 0) == 0)
    return skip_past("-->") ? xml_event::other : fail();
  if (rest.rfind("<![CDATA[", 0) == 0) {
    // The 9 is the length of "<![CDATA[". Everything up to the first "]]>" is content, including
    // "<" and "&".
    std::size_t end = m_in.find("]]>", m_pos + 9);
    if (end == std::string_view::npos)
      return fail();
    m_text.assign(m_in.substr(m_pos + 9, end - m_pos - 9));
    m_pos = end + 3;
    return xml_event::cdata;
  }
  if (rest.rfind("<?", 0) == 0)
    return skip_past("?>") ? xml_event::other : fail();
  if (rest.rfind("<!", 0) == 0) {
    // Document type or other declaration, with an internal subset in
    // brackets; skipped, never interpreted.
    int bracket = 0;
    char quote = 0;
    // A ">" ends the declaration only outside quotes and brackets. In <!DOCTYPE rss [<!ENTITY y
    // "boom">]> the first ">" comes at bracket depth 1 and is passed over.
    for (std::size_t i = m_pos + 2; i < m_in.size(); ++i) {
      char c = m_in[i];
      if (quote) {
        if (c == quote)
          quote = 0;
      } else if (c == '"' || c == '\'')
        quote = c;
      else if (c == '[')
        ++bracket;
      else if (c == ']')
        --bracket;
      else if (c == '>' && bracket <= 0) {
        m_pos = i + 1;
        return xml_event::other;
      }
    }
    return fail();
  }
  bool closing = rest.size() > 1 && rest[1] == '/';
  std::size_t i = m_pos + (closing ? 2 : 1);
  std::size_t name_start = i;
  while (i < m_in.size() && name_char(m_in[i]))
    ++i;
  // A "<" must be followed directly by a name, so "<>" and "< a>" are errors.
  if (i == name_start)
    return fail();
  m_name.assign(m_in.substr(name_start, i - name_start));
  // Attributes are skipped, quotes respected.
  char quote = 0;
  // A ">" inside a quoted attribute value doesn't end the tag. Quotes in a closing tag, or a "<"
  // outside quotes, are errors.
  for (; i < m_in.size(); ++i) {
    char c = m_in[i];
    if (quote) {
      if (c == quote)
        quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') {
      if (closing)
        return fail();
      quote = c;
    } else if (c == '<') {
      return fail();
    } else if (c == '>') {
      // In <a href="/"> the character before ">" is the quote, so a slash that ends a quoted value
      // doesn't make the tag empty.
      bool empty = !closing && m_in[i - 1] == '/';
      m_pos = i + 1;
      if (closing) {
        // A closing tag must name the innermost open element; <a><b></a> fails at </a>.
        if (m_open.empty() || m_open.back() != m_name)
          return fail();
        m_open.pop_back();
        return xml_event::end;
      }
      // Returns before the name is pushed, since no end event will follow to remove it.
      if (empty)
        return xml_event::empty;
      m_open.push_back(m_name);
      return xml_event::start;
    }
  }
  // The input ran out before the tag's ">".
  return fail();
}

} // namespace quillfern::whats_new
