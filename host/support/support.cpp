#include "support.hpp"

#include "net/http_client.hpp"
#include "shell/base64.hpp"

namespace quillfern::support {

result<std::string> decode_base64(std::string_view text) {
  if (text.size() % 4 != 0)
    return fail("Invalid base64 length " + std::to_string(text.size()) + ".");
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      char c = text[i + k];
      if (c == '=' && last && k >= 2) {
        v[k] = 0;
        ++pad;
        continue;
      }
      if (pad > 0 || (v[k] = shell::base64_value(static_cast<unsigned char>(c))) < 0)
        return fail("Invalid base64 symbol at offset " + std::to_string(i + k) + ".");
    }
    unsigned n = (unsigned(v[0]) << 18) | (unsigned(v[1]) << 12) | (unsigned(v[2]) << 6) | unsigned(v[3]);
    // Canonical: the bits that padding leaves over must be zero.
    if ((pad == 1 && (v[2] & 0x3)) || (pad == 2 && (v[1] & 0xF)))
      return fail("Invalid base64 last symbol at offset " + std::to_string(i + 3 - pad) + ".");
    out += static_cast<char>(n >> 16);
    if (pad < 2)
      out += static_cast<char>((n >> 8) & 0xFF);
    if (pad < 1)
      out += static_cast<char>(n & 0xFF);
  }
  return out;
}

result<std::string> upload_report_image(const options &opts, std::string_view png_base64) {
  constexpr std::string_view prefix = "data:image/png;base64,";
  while (png_base64.rfind(prefix, 0) == 0)
    png_base64.remove_prefix(prefix.size());
  auto decoded = decode_base64(png_base64);
  if (!decoded)
    return fail(decoded.error());
  if (decoded.value().size() > max_image_bytes)
    return fail("The screenshot is too big");
  net::http_request request;
  request.method = "POST";
  request.url = opts.site_base + "/api/report-image";
  request.timeout = std::chrono::seconds(30);
  request.headers = {{"Content-Type", "image/png"}};
  request.body = std::move(decoded.value());
  request.max_body = 1u << 20;
  auto answer = net::send(request);
  if (!answer)
    return fail(answer.error());
  if (!answer.value().success())
    return fail("The screenshot did not upload (" + net::status_text(answer.value().status) + ")");
  shell::json body = shell::json::parse(answer.value().body, nullptr, false);
  if (body.is_discarded())
    return fail("error decoding response body: the answer is not JSON");
  if (!body.is_object() || !body.contains("url"))
    return fail("error decoding response body: missing field `url`");
  if (!body["url"].is_string())
    return fail("error decoding response body: `url` is not a string");
  return body["url"].get<std::string>();
}

void register_support_commands(shell::command_table &table, options opts) {
  table.add("support_config", shell::run_kind::inline_call,
            [opts](const shell::request &) -> shell::json {
              shell::json out = shell::json::object();
              out["key"] = opts.project_key;
              out["host"] = opts.analytics_host;
              return out;
            });
  table.add("support_details", shell::run_kind::inline_call,
            [](const shell::request &) -> shell::json {
              shell::json out = shell::json::object();
              out["os"] = "windows";
              out["arch"] = "x86_64";
              return out;
            });
  // The HTTP client blocks, so the job runs on a blocking thread of the pool.
  table.add("upload_report_image", shell::run_kind::blocking,
            [opts](const shell::request &req) -> shell::json {
              std::string data = shell::arg<std::string>(req, "pngBase64");
              auto url = upload_report_image(opts, data);
              if (!url)
                throw shell::command_error(url.error());
              return url.value();
            });
}

} // namespace quillfern::support
