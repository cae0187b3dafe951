#include "asset_protocol.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

#include "platform/page_origins.hpp"

namespace quillfern::shell {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
    s.remove_suffix(1);
  return s;
}

std::optional<std::uint64_t> parse_number(std::string_view s) {
  if (s.empty())
    return std::nullopt;
  std::uint64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size())
    return std::nullopt;
  return v;
}

struct type_entry {
  std::string_view ext;
  std::string_view type;
};

constexpr std::array<type_entry, 50> k_types{{
    {"aac", "audio/aac"},
    {"avif", "image/avif"},
    {"bmp", "image/bmp"},
    {"css", "text/css"},
    {"csv", "text/csv"},
    {"flac", "audio/flac"},
    {"gif", "image/gif"},
    {"glb", "model/gltf-binary"},
    {"gltf", "model/gltf+json"},
    {"heic", "image/heic"},
    {"heif", "image/heif"},
    {"htm", "text/html"},
    {"html", "text/html"},
    {"ico", "image/x-icon"},
    {"jpeg", "image/jpeg"},
    {"jpg", "image/jpeg"},
    {"js", "text/javascript"},
    {"json", "application/json"},
    {"jxl", "image/jxl"},
    {"m4a", "audio/mp4"},
    {"m4v", "video/mp4"},
    {"md", "text/markdown"},
    {"mjs", "text/javascript"},
    {"mkv", "video/x-matroska"},
    {"mov", "video/quicktime"},
    {"mp3", "audio/mpeg"},
    {"mp4", "video/mp4"},
    {"oga", "audio/ogg"},
    {"ogg", "audio/ogg"},
    {"ogv", "video/ogg"},
    {"opus", "audio/opus"},
    {"otf", "font/otf"},
    {"pdf", "application/pdf"},
    {"png", "image/png"},
    {"svg", "image/svg+xml"},
    {"tif", "image/tiff"},
    {"tiff", "image/tiff"},
    {"ttc", "font/collection"},
    {"ttf", "font/ttf"},
    {"txt", "text/plain"},
    {"wasm", "application/wasm"},
    {"wav", "audio/wav"},
    {"weba", "audio/webm"},
    {"webm", "video/webm"},
    {"webp", "image/webp"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"xml", "application/xml"},
    {"zip", "application/zip"},
    {"epub", "application/epub+zip"},
}};

} // namespace

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string asset_path_from_uri(std::string_view uri) {
  auto scheme = uri.find("://");
  if (scheme != std::string_view::npos) {
    uri.remove_prefix(scheme + 3);
    auto slash = uri.find('/');
    uri = slash == std::string_view::npos ? std::string_view() : uri.substr(slash);
  }
  uri = uri.substr(0, uri.find_first_of("?#"));
  if (!uri.empty() && uri.front() == '/')
    uri.remove_prefix(1);
  std::string path = percent_decode(uri);
  if (path.empty() || platform::is_absolute_path(path))
    return path;
  // Linux addresses may leave out the leading "/"; where "/" is no root
  // (Windows), a path without its drive or share names no file.
  if (platform::is_absolute_path("/"))
    return "/" + path;
  return {};
}

std::string content_type_for_path(std::string_view path) {
  auto slash = path.find_last_of('/');
  std::string_view name =
      slash == std::string_view::npos ? path : path.substr(slash + 1);
  auto dot = name.find_last_of('.');
  if (dot == std::string_view::npos || dot == 0)
    return "application/octet-stream";
  std::string ext = lower(name.substr(dot + 1));
  for (const auto &entry : k_types)
    if (entry.ext == ext)
      return std::string(entry.type);
  return "application/octet-stream";
}

std::string content_type_for_file(std::string_view path,
                                  std::string_view head) {
  auto starts = [&](std::string_view sig) { return head.substr(0, sig.size()) == sig; };
  if (starts(std::string_view("\0asm", 4)))
    return "application/wasm";
  if (starts("wOF2"))
    return "font/woff2";
  if (starts("wOFF"))
    return "font/woff";
  if (starts(std::string_view("\0\1\0\0", 4)) || starts("true"))
    return "font/ttf";
  if (starts("OTTO"))
    return "font/otf";
  std::string_view text = head;
  while (!text.empty() && (text.front() == ' ' || text.front() == '\n' ||
                           text.front() == '\r' || text.front() == '\t'))
    text.remove_prefix(1);
  std::string start = lower(text.substr(0, 14));
  if (start.rfind("<!doctype html", 0) == 0 || start.rfind("<html", 0) == 0)
    return "text/html";
  return content_type_for_path(path);
}

std::pair<range_status, byte_range> parse_range(std::string_view header,
                                                std::uint64_t size) {
  const std::pair<range_status, byte_range> none{range_status::none, {}};
  const std::pair<range_status, byte_range> bad{range_status::unsatisfiable, {}};
  header = trim(header);
  if (lower(header.substr(0, 6)) != "bytes=")
    return none;
  std::string_view spec = trim(header.substr(6));
  if (spec.find(',') != std::string_view::npos)
    return none; // several ranges: answer the whole file
  auto dash = spec.find('-');
  if (dash == std::string_view::npos)
    return none;
  std::string_view a = trim(spec.substr(0, dash)), b = trim(spec.substr(dash + 1));
  if (a.empty()) {
    // Suffix: the last n bytes.
    auto n = parse_number(b);
    if (!n)
      return none;
    if (*n == 0 || size == 0)
      return bad;
    std::uint64_t len = std::min(*n, size);
    return {range_status::ok, {size - len, size - 1}};
  }
  auto first = parse_number(a);
  if (!first)
    return none;
  std::optional<std::uint64_t> last;
  if (!b.empty()) {
    last = parse_number(b);
    if (!last || *last < *first)
      return none;
  }
  if (*first >= size)
    return bad;
  std::uint64_t end = last ? std::min(*last, size - 1) : size - 1;
  return {range_status::ok, {*first, end}};
}

asset_reply plan_asset_reply(std::string_view method, std::string_view path,
                             file_kind kind, std::uint64_t size,
                             std::optional<std::string_view> range) {
  asset_reply r;
  auto error = [&](int status, std::string text) {
    r.status = status;
    r.text = std::move(text);
    r.headers = {{"Content-Type", "text/plain; charset=utf-8"},
                 {"Cache-Control", "no-store"}};
    if (status == 405)
      r.headers.emplace_back("Allow", "GET, HEAD");
    return r;
  };
  bool head = method == "HEAD";
  if (method == "OPTIONS") {
    // CORS preflight of a fetch with a Range header.
    r.status = 204;
    r.headers = {{"Access-Control-Allow-Methods", "GET, HEAD"},
                 {"Access-Control-Allow-Headers", "Range"},
                 {"Access-Control-Max-Age", "600"},
                 {"Cache-Control", "no-store"}};
    return r;
  }
  if (method != "GET" && !head)
    return error(405, "Method not allowed");
  if (path.empty() || kind == file_kind::missing)
    return error(404, "Not found");
  if (kind == file_kind::not_regular)
    return error(404, "Not a file");

  r.headers = {{"Content-Type", content_type_for_path(path)},
               {"Cache-Control", "no-store"},
               {"Accept-Ranges", "bytes"}};
  std::uint64_t first = 0, length = size;
  if (range) {
    auto [status, span] = parse_range(*range, size);
    if (status == range_status::unsatisfiable) {
      r.status = 416;
      r.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
      return r;
    }
    if (status == range_status::ok) {
      std::uint64_t last = span.last;
      // Bounded slices stop at max_slice; open ones reach the end.
      if (last != size - 1 && last - span.first + 1 > max_slice)
        last = span.first + max_slice - 1;
      first = span.first;
      length = last - first + 1;
      r.status = 206;
      r.headers.emplace_back("Content-Range",
                             "bytes " + std::to_string(first) + "-" +
                                 std::to_string(last) + "/" +
                                 std::to_string(size));
    }
  }
  r.headers.emplace_back("Content-Length", std::to_string(length));
  r.offset = first;
  r.length = head ? 0 : length;
  r.send_body = !head;
  return r;
}

std::string media_path_from_request(std::string_view request_path,
                                    std::string_view secret) {
  request_path = request_path.substr(0, request_path.find_first_of("?#"));
  if (secret.empty() || request_path.size() < secret.size() + 2 ||
      request_path.front() != '/')
    return {};
  std::string_view given = request_path.substr(1, secret.size());
  // Compared in full whatever differs, so timing tells nothing.
  unsigned char diff = 0;
  for (std::size_t i = 0; i < secret.size(); ++i)
    diff |= static_cast<unsigned char>(given[i] ^ secret[i]);
  if (diff != 0 || request_path[secret.size() + 1] != '/')
    return {};
  return asset_path_from_uri(request_path.substr(secret.size() + 1));
}

bool media_host_ok(std::string_view host, unsigned port) {
  std::string p = ":" + std::to_string(port);
  std::string h = lower(host);
  return h == "127.0.0.1" + p || h == "localhost" + p;
}

const std::string *find_header(const asset_reply &reply, std::string_view name) {
  for (const auto &[k, v] : reply.headers)
    if (lower(k) == lower(name))
      return &v;
  return nullptr;
}

} // namespace quillfern::shell
