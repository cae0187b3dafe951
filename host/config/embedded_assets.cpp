#include "embedded_assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "config/csp.hpp"
#include "platform/utf8_text.hpp"

namespace quillfern::config {

namespace {

constexpr std::size_t window = 4096;

const asset_entry *find_entry(const asset_table &table, std::string_view path) {
  auto it = std::lower_bound(
      table.entries.begin(), table.entries.end(), path,
      [](const asset_entry &e, std::string_view p) { return e.path < p; });
  if (it == table.entries.end() || it->path != path)
    return nullptr;
  return &*it;
}

std::optional<shell::bytes> decompress(const unsigned char *in,
                                       std::size_t in_size) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)>
      state(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr),
            &BrotliDecoderDestroyInstance);
  if (!state)
    return std::nullopt;
  shell::bytes out;
  out.reserve(in_size);
  std::array<std::uint8_t, window> buf;
  std::size_t consumed = 0;
  for (;;) {
    std::size_t chunk = std::min(window, in_size - consumed);
    const std::uint8_t *next_in = in + consumed;
    std::size_t avail_in = chunk;
    BrotliDecoderResult r;
    do {
      std::uint8_t *next_out = buf.data();
      std::size_t avail_out = buf.size();
      r = BrotliDecoderDecompressStream(state.get(), &avail_in, &next_in,
                                        &avail_out, &next_out, nullptr);
      out.insert(out.end(), buf.data(), next_out);
    } while (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
    consumed += chunk - avail_in;
    if (r == BROTLI_DECODER_RESULT_SUCCESS)
      return consumed == in_size ? std::optional(std::move(out)) : std::nullopt;
    if (r == BROTLI_DECODER_RESULT_ERROR || consumed == in_size)
      return std::nullopt; // corrupt, or the stream stops short
  }
}

int hex_value(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// "%XX" becomes its byte; a "%" without two hex digits stays as it is.
std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

bool starts_with(std::span<const std::uint8_t> body, std::string_view magic) {
  return body.size() >= magic.size() &&
         std::memcmp(body.data(), magic.data(), magic.size()) == 0;
}

std::string_view extension_of(std::string_view path) {
  auto slash = path.rfind('/');
  auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0)
    return {};
  return name.substr(dot + 1);
}

const record &current_record() {
  static const record rec = build_record();
  return rec;
}

} // namespace

std::string_view content_type_of(std::string_view path,
                                 std::span<const std::uint8_t> body) {
  using namespace std::string_view_literals;
  if (starts_with(body, "\0asm"sv))
    return "application/wasm";
  if (starts_with(body, "wOF2"sv))
    return "font/woff2";
  if (starts_with(body, "wOFF"sv))
    return "font/woff";
  if (starts_with(body, "\0\1\0\0\0"sv) || starts_with(body, "true"sv))
    return "font/ttf";
  if (starts_with(body, "OTTO"sv))
    return "font/otf";

  static constexpr std::pair<std::string_view, std::string_view> by_ext[] = {
      {"html", "text/html"},        {"htm", "text/html"},
      {"js", "text/javascript"},    {"mjs", "text/javascript"},
      {"css", "text/css"},          {"svg", "image/svg+xml"},
      {"wasm", "application/wasm"}, {"json", "application/json"},
      {"map", "application/json"},  {"woff2", "font/woff2"},
      {"woff", "font/woff"},        {"ttf", "font/ttf"},
      {"otf", "font/otf"},          {"png", "image/png"},
      {"jpg", "image/jpeg"},        {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},         {"webp", "image/webp"},
      {"avif", "image/avif"},       {"ico", "image/x-icon"},
      {"txt", "text/plain"},        {"xml", "application/xml"},
  };
  std::string ext(extension_of(path));
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  for (auto [e, type] : by_ext)
    if (e == ext)
      return type;
  return "application/octet-stream";
}

std::optional<shell::bytes> embedded_file(const asset_table &table,
                                          std::string_view path) {
  const asset_entry *e = find_entry(table, path);
  if (!e)
    return std::nullopt;
  return decompress(table.blob + e->offset, e->size);
}

std::vector<std::string_view> page_script_hashes(const asset_table &table,
                                                 std::string_view page) {
  std::vector<std::string_view> out(table.script_hashes.begin(),
                                    table.script_hashes.end());
  for (const auto &p : table.pages)
    if (p.page == page)
      out.insert(out.end(), p.hashes.begin(), p.hashes.end());
  return out;
}

std::optional<shell::served_file> serve_asset(const asset_table &table,
                                              const record &rec,
                                              std::string_view request_path,
                                              std::string_view extra_origin) {
  std::string_view path = request_path;
  if (path.ends_with('/'))
    path.remove_suffix(1);
  std::string decoded = platform::utf8_lossy(percent_decode(path));
  std::string key;
  if (decoded.empty())
    key = "/index.html";
  else
    key = "/" + (decoded.starts_with('/') ? decoded.substr(1) : decoded);

  const std::string candidates[] = {key, key + ".html", key + "/index.html",
                                    "/index.html"};
  for (const auto &candidate : candidates) {
    auto body = embedded_file(table, candidate);
    if (!body)
      continue;
    shell::served_file file;
    file.content_type = std::string(content_type_of(candidate, *body));
    if (candidate.ends_with(".html"))
      file.headers.emplace_back(
          "Content-Security-Policy",
          page_policy(rec, page_script_hashes(table, candidate), extra_origin));
    file.body = std::move(*body);
    return file;
  }
  return std::nullopt;
}

std::optional<shell::served_file> serve_asset(std::string_view request_path,
                                              std::string_view extra_origin) {
  return serve_asset(interface_assets(), current_record(), request_path,
                     extra_origin);
}

} // namespace quillfern::config
