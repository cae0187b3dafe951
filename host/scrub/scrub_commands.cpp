#include "scrub_commands.hpp"

#include "scrub.hpp"

namespace quillfern::scrub {

void register_scrub_commands(shell::command_table &table) {
  table.add("clean_error", shell::run_kind::inline_call,
            [](const shell::request &req) -> shell::json {
              std::string text = shell::arg<std::string>(req, "text");
              std::string path = shell::arg<std::string>(req, "path");
              return clean_error(text, path);
            });
}

} // namespace quillfern::scrub
