#pragma once
// The Content-Security-Policy header value sent with each page.

#include <span>
#include <string>
#include <string_view>

#include "config/config.hpp"

namespace quillfern::config {

/// The record's directives in order, joined by "; ". Unless exempt,
/// script-src gains "'self'" (when missing) and then `script_hashes`.
/// `extra_origin`, when given, is appended to img-src, font-src and
/// media-src (a local media server started at run time).
std::string page_policy(const record &rec,
                        std::span<const std::string_view> script_hashes,
                        std::string_view extra_origin = {});

} // namespace quillfern::config
