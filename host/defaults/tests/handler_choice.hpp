#pragma once
// Makes the registry name a program for an extension, as a user's choice would.

#include <cctype>
#include <string>

#include <gtest/gtest.h>

#include "platform/default_apps_system.hpp"

namespace quillfern::testing {


// Makes the system open ".<ext>" with `program`, as a choice in Settings
// would: the extension's class names a class whose open command runs it.
inline void choose_handler(platform::default_apps_system &system, const std::string &ext,
                    const std::string &program) {
  std::string prog_id = "Chosen." + ext;
  auto dot = system.create_key(platform::current_user, "Software\\Classes\\." + ext);
  ASSERT_TRUE(dot);
  ASSERT_TRUE(system.set_string(dot.value(), "", prog_id));
  system.close_key(dot.value());
  auto command = system.create_key(platform::current_user,
                                   "Software\\Classes\\" + prog_id + "\\shell\\open\\command");
  ASSERT_TRUE(command);
  ASSERT_TRUE(system.set_string(command.value(), "", "\"" + program + "\" \"%1\""));
  system.close_key(command.value());
}

inline std::string flip_case(std::string s) {
  for (char &c : s)
    c = std::islower(static_cast<unsigned char>(c)) ? char(std::toupper(c)) : char(std::tolower(c));
  return s;
}


} // namespace quillfern::testing
