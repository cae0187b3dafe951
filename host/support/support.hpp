#pragma once
/// \file
/// Host side of issue reports: `support_config`, `support_details` and
/// `upload_report_image`.

#include <string>
#include <string_view>

#include "shell/command.hpp"
#include "shell/result.hpp"

namespace quillfern::support {

struct options {
  std::string site_base;      ///< the upload goes to site_base + "/api/report-image"
  std::string analytics_host; ///< answered by support_config
  std::string project_key;    ///< answered by support_config
};

/// Decoded screenshots above this size are refused.
constexpr std::size_t max_image_bytes = 3u * 1024 * 1024;

/// Standard base64 with required, canonical padding.
result<std::string> decode_base64(std::string_view text);

/// Uploads the PNG of a data URL (or bare base64); answers the stored
/// picture's address.
result<std::string> upload_report_image(const options &opts, std::string_view png_base64);

void register_support_commands(shell::command_table &table, options opts);

} // namespace quillfern::support
