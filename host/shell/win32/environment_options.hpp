#pragma once
// The options object handed to the runtime when the environment is made.

#include <string>

#include "com_helpers.hpp"
#include "webview2.hpp"

namespace quillfern::shell::win32 {

/// Options with these browser arguments and, as the compatible version,
/// the runtime's own version (the runtime refuses an options object
/// without one).
com_ptr<wv2::ICoreWebView2EnvironmentOptions>
make_environment_options(const std::wstring &arguments, const std::wstring &version);

} // namespace quillfern::shell::win32
