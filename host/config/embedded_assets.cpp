/*
 * Serves the interface's files from the compressed table inside the program. serve_asset turns a
 * request path into a list of candidate table paths and takes the first that embedded_file can
 * find and decompress. It then works out the content type from the name and first bytes and, for a
 * page, adds the policy built from that page's script hashes. The table is only read, and each
 * answer owns its decompressed body.
 */
#include "embedded_assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "config/csp.hpp"
#include "platform/utf8_text.hpp"
#include "shell/asset_protocol.hpp"

namespace quillfern::config {

namespace {

constexpr std::size_t window = 4096;

// A binary search, which depends on the entries being sorted by path; in an unsorted table,
// existing files would go missing. lower_bound gives the first entry not below the path, so
// equality still has to be checked.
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
  // The smart pointer frees the decoder on each of the returns below.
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
    // Input goes in by pieces of at most 4096 bytes: 10000 bytes are fed as 4096, 4096 and 1808.
    std::size_t chunk = std::min(window, in_size - consumed);
    const std::uint8_t *next_in = in + consumed;
    std::size_t avail_in = chunk;
    BrotliDecoderResult r;
    // One piece of input can expand to more than the buffer holds, so the decoder is called again
    // until it stops asking for output space.
    do {
      std::uint8_t *next_out = buf.data();
      std::size_t avail_out = buf.size();
      r = BrotliDecoderDecompressStream(state.get(), &avail_in, &next_in,
                                        &avail_out, &next_out, nullptr);
      // The decoder moves next_out past the last byte it wrote, so exactly the output of this call
      // is appended.
      out.insert(out.end(), buf.data(), next_out);
    } while (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
    consumed += chunk - avail_in;
    // The stream has to end where the entry ends; bytes left over after it make the entry invalid.
    if (r == BROTLI_DECODER_RESULT_SUCCESS)
      return consumed == in_size ? std::optional(std::move(out)) : std::nullopt;
    if (r == BROTLI_DECODER_RESULT_ERROR || consumed == in_size)
      return std::nullopt; // corrupt, or the stream stops short
  }
}

} // namespace

std::string content_type_of(std::string_view path,
                            std::span<const std::uint8_t> body) {
  std::string_view head(reinterpret_cast<const char *>(body.data()),
                        std::min<std::size_t>(body.size(), 64));
  return shell::content_type_for_file(path, head);
}

std::optional<shell::bytes> embedded_file(const asset_table &table,
                                          std::string_view path) {
  const asset_entry *e = find_entry(table, path);
  if (!e)
    return std::nullopt;
  return decompress(table.blob + e->offset, e->size);
}

// The views point at text owned by the table, so the result must not outlive it.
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
  // Removes one slash only: "/" becomes empty and leads to "/index.html", and "/about/" is looked
  // up like "/about".
  if (path.ends_with('/'))
    path.remove_suffix(1);
  std::string decoded = platform::utf8_lossy(shell::percent_decode(path));
  std::string key;
  if (decoded.empty())
    key = "/index.html";
  else
    key = "/" + (decoded.starts_with('/') ? decoded.substr(1) : decoded);

  // For "/about" this tries "/about", "/about.html", "/about/index.html" and then "/index.html",
  // so the order lets an exact file win over a page.
  const std::string candidates[] = {key, key + ".html", key + "/index.html",
                                    "/index.html"};
  for (const auto &candidate : candidates) {
    auto body = embedded_file(table, candidate);
    // An entry that fails to decompress is passed over just like an absent one, and the next
    // candidate is tried.
    if (!body)
      continue;
    shell::served_file file;
    file.content_type = std::string(content_type_of(candidate, *body));
    // The hashes belong to the candidate actually served, not to the requested path, so an unknown
    // path that falls back to "/index.html" gets that page's policy.
    if (candidate.ends_with(".html"))
      file.headers.emplace_back(
          "Content-Security-Policy",
          page_policy(rec, page_script_hashes(table, candidate), extra_origin));
    file.body = std::move(*body);
    return file;
  }
  return std::nullopt;
}

std::optional<shell::served_file> serve_asset(const record &rec,
                                              std::string_view request_path,
                                              std::string_view extra_origin) {
  return serve_asset(interface_assets(), rec, request_path, extra_origin);
}

} // namespace quillfern::config
