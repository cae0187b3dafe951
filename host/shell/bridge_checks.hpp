#pragma once
// The host side of the command bridge without the toolkit: who may call,
// how a request's name and body are read and how an answer is written.

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "command.hpp"
#include "platform/page_origins.hpp"
#include "result.hpp"

namespace quillfern::shell {

/// The only origin whose pages may call the host (this system's form).
using platform::app_origin;
/// Request header that carries this run's key (lower case, as stored).
inline constexpr std::string_view invoke_key_header = "quillfern-invoke-key";

/// A fresh random key for one run (hex text from the system random source).
std::string make_invoke_key();

enum class bridge_verdict {
  answer,    ///< a call to run
  preflight, ///< a CORS preflight: answer it, run nothing
  refuse,    ///< 403, run nothing
};

struct bridge_caller {
  std::string_view method;
  std::map<std::string, std::string> headers; ///< names in lower case
  bool from_our_view = false; ///< the request came from one of our web views
};

bridge_verdict check_bridge_request(const bridge_caller &caller,
                                    std::string_view run_key);

/// The object a window's page script installs the bridge from: the run's
/// key, the window's label, the media server's base when there is one, this
/// system's `assetBase` and `ipcBase`, then `page_values`' members, none of
/// which may replace the others.
json page_init(std::string_view key, std::string_view label,
               std::string_view media_base, const json &page_values);

/// The command name of "<ipc base><percent-encoded name>" ("ipc://localhost/"
/// or "http://ipc.localhost/"); empty when the address names none.
std::string command_name_from_uri(std::string_view uri);

/// The request body: JSON when the content type says so (an empty body is
/// an empty object), raw bytes otherwise.
result<request> read_bridge_request(std::string name,
                                    std::map<std::string, std::string> headers,
                                    const bytes &body);

struct bridge_answer {
  int status = 200;
  std::string content_type;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

/// Success: 200 with the JSON text; failure: 400 with the message as plain
/// text, which the page script turns into the rejection.
bridge_answer encode_reply(const reply &answer);
bridge_answer refusal();
bridge_answer preflight_answer();

} // namespace quillfern::shell
