#pragma once
// The local-file scheme (<asset base><encoded absolute path>, the base being
// "asset://localhost/" or "http://asset.localhost/"): which file a request
// names and how to answer it. No file or toolkit access here;
// the back end reads the slice this plans.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillfern::shell {

/// Decodes %XX escapes; a malformed escape is kept as it is.
std::string percent_decode(std::string_view text);

/// The absolute file path named by an asset address or by its path part
/// ("asset://localhost/%2Fhome%2Fa.txt?v=3" or "/%2Fhome%2Fa.txt";
/// "http://asset.localhost/C%3A%5Ca.txt" on Windows). The query and fragment
/// are ignored. A path that is not absolute on this system is rooted at "/"
/// where that makes it absolute (Linux); empty when nothing is named.
std::string asset_path_from_uri(std::string_view uri);

/// Content type by extension, "application/octet-stream" when unknown.
std::string content_type_for_path(std::string_view path);

/// Content type of an app file: from its signature where it has a known one
/// (WebAssembly, fonts, an HTML page), else by the extension of `path`.
std::string content_type_for_file(std::string_view path,
                                  std::string_view head);

struct byte_range {
  std::uint64_t first = 0;
  std::uint64_t last = 0; ///< inclusive
};

enum class range_status { none, ok, unsatisfiable };

/// Reads a "Range" header against a file of `size` bytes. Only one range of
/// the "bytes" unit is honoured; anything this cannot read is treated as no
/// range (the whole file), as HTTP allows.
std::pair<range_status, byte_range> parse_range(std::string_view header,
                                                std::uint64_t size);

/// What the back end found at the path.
enum class file_kind { missing, not_regular, regular };

struct asset_reply {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::uint64_t offset = 0; ///< first byte of the body in the file
  std::uint64_t length = 0; ///< body length (0 for HEAD and errors)
  bool send_body = false;
  std::string text; ///< short body for errors
};

/// A bounded range in the middle of a file is served at most this long; the
/// client asks again for the rest.
inline constexpr std::uint64_t max_slice = 64ull << 20;

/// Plans the answer to one request.
asset_reply plan_asset_reply(std::string_view method, std::string_view path,
                             file_kind kind, std::uint64_t size,
                             std::optional<std::string_view> range);

const std::string *find_header(const asset_reply &reply, std::string_view name);

// The http form of the local-file scheme, for audio and video: a server on
// 127.0.0.1 whose addresses are "/<secret>/<encodeURIComponent(path)>".

/// The file path a request path names, or empty when the secret does not
/// match or no path follows it.
std::string media_path_from_request(std::string_view request_path,
                                    std::string_view secret);

/// Whether a Host header names the server itself ("127.0.0.1:<port>" or
/// "localhost:<port>"), so other names that resolve to it are refused.
bool media_host_ok(std::string_view host, unsigned port);

} // namespace quillfern::shell
