#pragma once
/// \file
/// The interface's files inside the program: a table from path ("/index.html",
/// "/assets/...") to Brotli-compressed bytes in one read-only blob, with the
/// script hash sources of the page's security policy.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "config/config.hpp"
#include "shell/app_shell.hpp"

namespace quillfern::config {

struct asset_entry {
  std::string_view path;
  std::uint32_t offset; ///< into the blob
  std::uint32_t size;   ///< compressed length
};

struct page_scripts {
  std::string_view page;
  std::span<const std::string_view> hashes; ///< of its inline scripts
};

struct asset_table {
  std::span<const asset_entry> entries; ///< sorted by path, byte order
  const unsigned char *blob;
  /// "'sha256-...'" of every .js and .mjs file, each value once.
  std::span<const std::string_view> script_hashes;
  std::span<const page_scripts> pages;
};

/// The interface built into this program (generated at build time).
const asset_table &interface_assets();

/// The file's bytes, decompressed anew on every call; nothing when the path
/// is absent or its bytes do not decompress.
std::optional<shell::bytes> embedded_file(const asset_table &table,
                                          std::string_view path);

/// Every script file's hash, then the inline-script hashes of `page`.
std::vector<std::string_view> page_script_hashes(const asset_table &table,
                                                 std::string_view page);

/// The response for a request path of the app origin: the file, or the page
/// for a path that names none; a page carries its Content-Security-Policy
/// header. Nothing only when the table lacks "/index.html".
/// `extra_origin`: see page_policy().
std::optional<shell::served_file> serve_asset(const asset_table &table,
                                              const record &rec,
                                              std::string_view request_path,
                                              std::string_view extra_origin = {});
/// The same for this program's interface, with the record built at start.
std::optional<shell::served_file>
serve_asset(const record &rec, std::string_view request_path,
            std::string_view extra_origin = {});

/// Content type by signature (WebAssembly, fonts) and then by extension;
/// "application/octet-stream" when neither tells.
std::string content_type_of(std::string_view path,
                            std::span<const std::uint8_t> body);

} // namespace quillfern::config
