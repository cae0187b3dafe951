#pragma once
/// \file
/// A small pull reader for XML: start and end tags, text, CDATA and
/// references, one event at a time. It never loads anything from outside:
/// document types are skipped whole and only the five predefined entities
/// and numeric character references are known.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillfern::whats_new {

enum class xml_event {
  start,     ///< name() is the tag name with its prefix
  end,       ///< name() is the tag name
  empty,     ///< an empty-element tag <x/>
  text,      ///< text() holds the raw characters
  cdata,     ///< text() holds the section's content
  reference, ///< text() holds the character, or is empty for an unknown one
  other,     ///< comment, declaration, processing instruction, document type
  eof,       ///< end of input
  error,     ///< malformed input; the walk stops here
};

class xml_pull {
public:
  explicit xml_pull(std::string_view input) : m_in(input) {}
  xml_event next();
  const std::string &name() const { return m_name; }
  const std::string &text() const { return m_text; }

private:
  xml_event tag();
  xml_event reference();
  bool skip_past(std::string_view end);
  std::string_view m_in;
  std::size_t m_pos = 0;
  std::string m_name, m_text;
  std::vector<std::string> m_open;
  bool m_failed = false;
};

/// UTF-8 for a code point; empty when it is not a Unicode scalar value.
std::string utf8_of(unsigned long code);

} // namespace quillfern::whats_new
