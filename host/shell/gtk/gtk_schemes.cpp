// The three schemes of the web views: app (the interface), ipc (commands)
// and asset (local files).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>


#include "gtk_shell.hpp"
#include "shell/asset_protocol.hpp"
#include "shell/back_end_common.hpp"
#include "shell/bridge_checks.hpp"

namespace quillfern::shell::gtk {

namespace {

std::string lower(std::string s) {
  for (char &c : s)
    c = static_cast<char>(g_ascii_tolower(c));
  return s;
}

std::map<std::string, std::string> request_headers(WebKitURISchemeRequest *req) {
  std::map<std::string, std::string> out;
  SoupMessageHeaders *headers = webkit_uri_scheme_request_get_http_headers(req);
  if (!headers)
    return out;
  SoupMessageHeadersIter iter;
  soup_message_headers_iter_init(&iter, headers);
  const char *name = nullptr, *value = nullptr;
  while (soup_message_headers_iter_next(&iter, &name, &value))
    out[lower(name)] = value;
  return out;
}

const char *method_of(WebKitURISchemeRequest *req) {
  const char *m = webkit_uri_scheme_request_get_http_method(req);
  return m ? m : "GET";
}

GInputStream *stream_of(std::string_view data) {
  gpointer copy = g_memdup2(data.data(), data.size());
  return g_memory_input_stream_new_from_data(copy, static_cast<gssize>(data.size()),
                                             g_free);
}

void finish(WebKitURISchemeRequest *req, int status,
            const std::vector<std::pair<std::string, std::string>> &headers,
            std::string_view content_type, GInputStream *body, gint64 length) {
  WebKitURISchemeResponse *response = webkit_uri_scheme_response_new(body, length);
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status),
                                        soup_status_get_phrase(status));
  SoupMessageHeaders *set = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  bool has_type = false;
  for (const auto &[k, v] : headers) {
    soup_message_headers_append(set, k.c_str(), v.c_str());
    has_type = has_type || lower(k) == "content-type";
  }
  // With a header set of its own, WebKit reads the type from it.
  if (!has_type && !content_type.empty())
    soup_message_headers_append(set, "Content-Type", std::string(content_type).c_str());
  if (!content_type.empty())
    webkit_uri_scheme_response_set_content_type(response,
                                                std::string(content_type).c_str());
  webkit_uri_scheme_response_set_http_headers(response, set);
  webkit_uri_scheme_request_finish_with_response(req, response);
  g_object_unref(response);
  g_object_unref(body);
}

void finish_text(WebKitURISchemeRequest *req, const bridge_answer &answer) {
  finish(req, answer.status, answer.headers, answer.content_type,
         stream_of(answer.body), static_cast<gint64>(answer.body.size()));
}

bytes read_body(WebKitURISchemeRequest *req) {
  bytes out;
  GInputStream *in = webkit_uri_scheme_request_get_http_body(req);
  if (!in)
    return out;
  char buffer[16384];
  for (;;) {
    gssize n = g_input_stream_read(in, buffer, sizeof buffer, nullptr, nullptr);
    if (n <= 0)
      break;
    out.insert(out.end(), buffer, buffer + n);
  }
  g_object_unref(in);
  return out;
}

/// One bridge call waiting for its answer. The answer may come from any
/// thread, once; the request is finished on the main thread. A call whose
/// responder is dropped unanswered is answered with a failure.
struct pending_call {
  WebKitURISchemeRequest *req;
  std::atomic<bool> answered{false};

  explicit pending_call(WebKitURISchemeRequest *r)
      : req(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(r))) {}
  ~pending_call() {
    WebKitURISchemeRequest *r = req;
    bool done = answered.load();
    post_main([r, done] {
      if (!done)
        finish_text(r, encode_reply(fail("The command gave no answer.")));
      g_object_unref(r);
    });
  }
  void answer(reply r) {
    if (answered.exchange(true))
      return;
    // Keeps the request alive until the main thread has finished it.
    WebKitURISchemeRequest *ref = WEBKIT_URI_SCHEME_REQUEST(g_object_ref(req));
    post_main([ref, r = std::move(r)] {
      finish_text(ref, encode_reply(r));
      g_object_unref(ref);
    });
  }
};

} // namespace

void gtk_shell::handle_app_request(WebKitURISchemeRequest *req) {
  const char *raw_path = webkit_uri_scheme_request_get_path(req);
  std::string path = raw_path && *raw_path ? raw_path : "/";
  std::optional<served_file> file = find_app_file(m_options, path, m_media->origin());
  if (!file) {
    finish_text(req, bridge_answer{404, "text/plain; charset=utf-8", "Not found", {}});
    return;
  }
  std::string_view body(reinterpret_cast<const char *>(file->body.data()),
                        file->body.size());
  finish(req, 200, file->headers, file->content_type, stream_of(body),
         static_cast<gint64>(body.size()));
}

void gtk_shell::handle_ipc_request(WebKitURISchemeRequest *req) {
  WebKitWebView *view = webkit_uri_scheme_request_get_web_view(req);
  window_entry *caller = view ? find_view(view) : nullptr;
  bridge_caller who{method_of(req), request_headers(req), caller != nullptr};
  switch (check_bridge_request(who, m_key)) {
  case bridge_verdict::refuse:
    finish_text(req, refusal());
    return;
  case bridge_verdict::preflight:
    finish_text(req, preflight_answer());
    return;
  case bridge_verdict::answer:
    break;
  }
  std::string name = command_name_from_uri(webkit_uri_scheme_request_get_uri(req));
  auto call = std::make_shared<pending_call>(req);
  responder respond = [call](reply r) { call->answer(std::move(r)); };

  auto parsed = read_bridge_request(name, std::move(who.headers), read_body(req));
  if (!parsed) {
    respond(fail(parsed.error()));
    return;
  }
  request command = std::move(parsed.value());
  command.window_label = caller->label;
  command.shell = this;
  route_command(std::move(command), *this, m_options, respond);
}

void gtk_shell::handle_asset_request(WebKitURISchemeRequest *req) {
  std::string method = method_of(req);
  std::string path = asset_path_from_uri(webkit_uri_scheme_request_get_uri(req));
  auto headers = request_headers(req);

  file_kind kind = file_kind::missing;
  std::uint64_t size = 0;
  struct stat st {};
  if (!path.empty() && ::stat(path.c_str(), &st) == 0) {
    kind = S_ISREG(st.st_mode) ? file_kind::regular : file_kind::not_regular;
    size = static_cast<std::uint64_t>(st.st_size);
  }
  std::optional<std::string_view> range;
  if (auto it = headers.find("range"); it != headers.end())
    range = it->second;
  asset_reply plan = plan_asset_reply(method, path, kind, size, range);
  if (auto it = headers.find("origin"); it != headers.end())
    allow_app_origin(plan, it->second, app_origin);

  const std::string *type = find_header(plan, "content-type");
  std::string content_type = type ? *type : "";
  if (!plan.send_body) {
    finish(req, plan.status, plan.headers, content_type, stream_of(plan.text),
           static_cast<gint64>(plan.text.size()));
    return;
  }
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    asset_reply gone = plan_asset_reply(method, path, file_kind::missing, 0, std::nullopt);
    finish(req, gone.status, gone.headers, "text/plain", stream_of(gone.text),
           static_cast<gint64>(gone.text.size()));
    return;
  }
  GInputStream *body = nullptr;
  if (plan.offset + plan.length == size) {
    // To the end of the file: stream it from the offset. A file stream is read
    // on GLib's worker threads, so a big file never holds the window's loop
    // (a stream over the descriptor would be read here, chunk by chunk).
    ::close(fd);
    GFile *file = g_file_new_for_path(path.c_str());
    GFileInputStream *in = g_file_read(file, nullptr, nullptr);
    g_object_unref(file);
    if (!in || (plan.offset && !g_seekable_seek(G_SEEKABLE(in),
                                                static_cast<goffset>(plan.offset),
                                                G_SEEK_SET, nullptr, nullptr))) {
      if (in)
        g_object_unref(in);
      finish_text(req, bridge_answer{500, "text/plain", "Could not read the file.", {}});
      return;
    }
    body = G_INPUT_STREAM(in);
  } else {
    std::string slice(plan.length, '\0');
    std::uint64_t got = 0;
    while (got < plan.length) {
      ssize_t n = ::pread(fd, slice.data() + got, plan.length - got,
                          static_cast<off_t>(plan.offset + got));
      if (n <= 0)
        break;
      got += static_cast<std::uint64_t>(n);
    }
    ::close(fd);
    slice.resize(got);
    body = stream_of(slice);
  }
  finish(req, plan.status, plan.headers, content_type, body,
         static_cast<gint64>(plan.length));
}

} // namespace quillfern::shell::gtk
