#pragma once
/// \file
/// Requests from the interface and the table of the program's commands.
///
/// A handler reads its named arguments with `arg<T>()`, which throws
/// `command_error` with the bridge's exact "invalid args ..." text, and answers
/// a JSON value or throws `command_error` with the message for the user. The
/// dispatcher catches at the bridge edge and turns both into a failure reply.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "result.hpp"

namespace quillfern::shell {

using json = nlohmann::ordered_json;
using bytes = std::vector<std::uint8_t>;

class app_shell;

/// A failure whose message reaches the interface unchanged.
class command_error : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct request {
  std::string name;
  /// Named arguments (normally an object) or a raw-bytes body.
  std::variant<json, bytes> body = json::object();
  /// Request headers, names in lower case.
  std::map<std::string, std::string> headers;
  /// Label of the calling window ("main", "pop-...").
  std::string window_label;
  /// The running shell; null only in tests that do not need it.
  app_shell *shell = nullptr;

  bool has_bytes() const { return body.index() == 1; }
  const bytes *raw() const { return std::get_if<bytes>(&body); }
  const std::string *header(std::string_view name) const;
};

/// One answer: a JSON value, or a failure text.
using reply = result<json>;
/// Called exactly once with the answer, from any thread.
using responder = std::function<void(reply)>;

// Argument reading. The texts follow the bridge's wording exactly:
// "invalid args `<key>` for command `<name>`: <reason>".
std::string describe_unexpected(const json &value);
[[noreturn]] void throw_invalid_arg(const request &req, std::string_view key,
                                    std::string_view reason);
const json &require_member(const request &req, std::string_view key);

template <class T> T arg(const request &req, std::string_view key);
template <> std::string arg<std::string>(const request &req, std::string_view key);
template <> bool arg<bool>(const request &req, std::string_view key);
template <>
std::vector<std::string> arg<std::vector<std::string>>(const request &req,
                                                       std::string_view key);
/// The raw member, for record arguments a command checks itself.
template <> json arg<json>(const request &req, std::string_view key);

enum class run_kind {
  inline_call, ///< on the thread that delivers requests (the main thread)
  task,        ///< on the task pool's worker threads
  blocking,    ///< on the task pool's blocking threads (file system, registry)
};

using handler = std::function<json(const request &)>;

struct command_entry {
  std::string name;
  run_kind kind;
  handler fn;
};

/// The program's commands by exact name. Adding a name twice throws.
class command_table {
public:
  void add(std::string name, run_kind kind, handler fn);
  const command_entry *find(std::string_view name) const;
  std::size_t size() const { return m_entries.size(); }

private:
  std::vector<std::unique_ptr<command_entry>> m_entries;
};

} // namespace quillfern::shell
