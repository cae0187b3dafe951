/*
 * Connects four command names to the document functions: each handler takes its input from the
 * request, calls one of them and turns the outcome into JSON or a command_error. The commands that
 * touch file contents are registered as blocking; document_modified asks for metadata alone and
 * runs inline.
 */
#include "document_commands.hpp"

#include "document_files.hpp"
#include "part_names.hpp"
#include "scratch_parts.hpp"

namespace quillfern::docs {

using shell::arg;
using shell::command_error;
using shell::json;
using shell::request;
using shell::run_kind;

namespace {

// Turns a failed result into an exception that carries the same message.
template <class T> T value_or_throw(result<T> r) {
  if (!r)
    throw command_error(r.error());
  return std::move(r.value());
}

} // namespace

void register_document_commands(shell::command_table &table) {
  table.add("stat_document", run_kind::blocking, [](const request &req) {
    return value_or_throw(stat_file(arg<std::string>(req, "path")));
  });
  table.add("read_text", run_kind::blocking, [](const request &req) {
    return json(value_or_throw(read_text_file(arg<std::string>(req, "path"))));
  });
  table.add("document_modified", run_kind::inline_call, [](const request &req) {
    auto stamp = document_stamp(arg<std::string>(req, "path"));
    // A path that cannot be examined answers null instead of failing the command.
    return stamp ? json(*stamp) : json(nullptr);
  });
  table.add("save_part", run_kind::blocking, [](const request &req) {
    const shell::bytes *body = req.raw();
    if (!body)
      throw command_error("The file's bytes are missing.");
    // A missing or unusable header gives an empty name, not an error.
    std::string name = part_name_from_header(req.header("x-name"));
    std::string_view bytes(reinterpret_cast<const char *>(body->data()),
                           body->size());
    return json(value_or_throw(process_parts().write(bytes, name)));
  });
}

} // namespace quillfern::docs
