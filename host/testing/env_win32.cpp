#include <cstdlib>

#include "testing/env.hpp"

namespace quillfern::testing {

// An empty value removes the variable on Windows; tests that need an empty
// one are for POSIX only.
void set_env(const std::string &name, const std::string &value) {
  ::_putenv_s(name.c_str(), value.c_str());
}

void unset_env(const std::string &name) { ::_putenv_s(name.c_str(), ""); }

} // namespace quillfern::testing
