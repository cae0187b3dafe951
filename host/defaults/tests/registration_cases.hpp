/*
 * Holds two small groups and the full list of registry values that registering them must leave
 * behind, for tests to read back one by one. The order of that list has no meaning; the order of
 * calls is checked through the log instead, with count helping to tally its lines.
 */
#pragma once
// Groups and the registry they must produce, shared by the registration tests.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "defaults/registration.hpp"

namespace quillfern::testing {


// The sizes enter the step counts of the failure tests: 6 calls per group and 3 per extension, so
// 12 and then 9. The é shows that identifiers lose non-ASCII letters while the display name keeps
// them.
inline const std::vector<defaults::AssociationGroup> k_groups = {
    {"Plain text document", {"txt", "log"}},
    {"Café", {"cafe"}},
};

inline const std::string k_exe = R"(C:\Programs\reader.exe)";

struct expected_value {
  std::string key, name, value;
};

inline std::vector<expected_value> expected_registry(const std::string &exe) {
  const std::string caps = "Software\\Corvalent\\Quillfern\\Capabilities";
  const std::string icon = "\"" + exe + "\",0";
  // The quotes keep a path with spaces in one piece; Windows puts the opened file in place of %1.
  const std::string command = "\"" + exe + "\" \"%1\"";
  return {
      {caps, "ApplicationName", "Quillfern"},
      {caps, "ApplicationDescription", "A reader for every kind of document"},
      {caps + "\\FileAssociations", ".txt", "Quillfern.Plaintextdocument"},
      {caps + "\\FileAssociations", ".log", "Quillfern.Plaintextdocument"},
      {caps + "\\FileAssociations", ".cafe", "Quillfern.Caf"},
      {"Software\\Classes\\Quillfern.Plaintextdocument", "", "Plain text document"},
      {"Software\\Classes\\Quillfern.Plaintextdocument\\DefaultIcon", "", icon},
      {"Software\\Classes\\Quillfern.Plaintextdocument\\shell\\open\\command", "", command},
      {"Software\\Classes\\Quillfern.Caf", "", "Café"},
      {"Software\\Classes\\Quillfern.Caf\\DefaultIcon", "", icon},
      {"Software\\Classes\\Quillfern.Caf\\shell\\open\\command", "", command},
      {"Software\\Classes\\.txt\\OpenWithProgids", "Quillfern.Plaintextdocument", ""},
      {"Software\\Classes\\.log\\OpenWithProgids", "Quillfern.Plaintextdocument", ""},
      {"Software\\Classes\\.cafe\\OpenWithProgids", "Quillfern.Caf", ""},
      {"Software\\RegisteredApplications", "Quillfern", caps},
  };
}

// Matches the start of a line only, so "create" does not count "failed create" lines.
inline std::size_t count(const std::vector<std::string> &log, std::string_view prefix) {
  return std::count_if(log.begin(), log.end(),
                       [&](const std::string &l) { return l.starts_with(prefix); });
}


} // namespace quillfern::testing
