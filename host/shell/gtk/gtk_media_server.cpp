#include "gtk_media_server.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>

#include "shell/asset_protocol.hpp"
#include "shell/bridge_checks.hpp"

namespace quillfern::shell::gtk {

namespace {

constexpr std::size_t k_chunk = 256 * 1024;

/// A file body sent chunk by chunk as the client takes it.
struct file_stream {
  int fd = -1;
  std::uint64_t next = 0;
  std::uint64_t end = 0; ///< one past the last byte
  ~file_stream() {
    if (fd >= 0)
      ::close(fd);
  }
};

void append_next(SoupServerMessage *msg, file_stream *s) {
  SoupMessageBody *body = soup_server_message_get_response_body(msg);
  if (s->next >= s->end) {
    soup_message_body_complete(body);
    return;
  }
  std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(k_chunk, s->end - s->next));
  auto *buffer = static_cast<char *>(g_malloc(want));
  ssize_t n = ::pread(s->fd, buffer, want, static_cast<off_t>(s->next));
  if (n <= 0) {
    // The file shrank or failed: end the body short; the client sees it.
    g_free(buffer);
    s->next = s->end;
    soup_message_body_complete(body);
    return;
  }
  s->next += static_cast<std::uint64_t>(n);
  soup_message_body_append_take(body, reinterpret_cast<guchar *>(buffer),
                                static_cast<gsize>(n));
}

void on_wrote_chunk(SoupServerMessage *msg, gpointer data) {
  append_next(msg, static_cast<file_stream *>(data));
}

void on_request(SoupServer *, SoupServerMessage *msg, const char *,
                GHashTable *, gpointer data) {
  auto *self = static_cast<media_server *>(data);
  SoupMessageHeaders *in = soup_server_message_get_request_headers(msg);
  SoupMessageHeaders *out = soup_server_message_get_response_headers(msg);
  const char *host = soup_message_headers_get_one(in, "Host");
  if (!host || !media_host_ok(host, self->port())) {
    soup_server_message_set_status(msg, SOUP_STATUS_FORBIDDEN, nullptr);
    return;
  }
  std::string method = soup_server_message_get_method(msg);
  // libsoup hands the path over decoded; the parser takes it as sent, so a
  // name with "#", "?" or "%" in it is not cut short or decoded twice.
  const char *decoded = g_uri_get_path(soup_server_message_get_uri(msg));
  char *sent = g_uri_escape_string(decoded ? decoded : "", "/", FALSE);
  std::string path = media_path_from_request(sent, self->secret());
  g_free(sent);
  if (path.empty()) {
    soup_server_message_set_status(msg, SOUP_STATUS_NOT_FOUND, nullptr);
    return;
  }
  file_kind kind = file_kind::missing;
  std::uint64_t size = 0;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    kind = S_ISREG(st.st_mode) ? file_kind::regular : file_kind::not_regular;
    size = static_cast<std::uint64_t>(st.st_size);
  }
  std::optional<std::string_view> range;
  const char *range_header = soup_message_headers_get_one(in, "Range");
  if (range_header)
    range = range_header;
  asset_reply plan = plan_asset_reply(method, path, kind, size, range);
  soup_server_message_set_status(msg, static_cast<guint>(plan.status), nullptr);
  std::uint64_t length = 0;
  for (const auto &[k, v] : plan.headers) {
    if (g_ascii_strcasecmp(k.c_str(), "Content-Length") == 0) {
      length = std::stoull(v);
      continue;
    }
    soup_message_headers_replace(out, k.c_str(), v.c_str());
  }
  soup_message_headers_replace(out, "Access-Control-Allow-Origin",
                               std::string(app_origin).c_str());
  if (plan.status >= 400) {
    soup_server_message_set_response(msg, "text/plain", SOUP_MEMORY_COPY,
                                     plan.text.data(), plan.text.size());
    return;
  }
  soup_message_headers_set_content_length(out, static_cast<goffset>(length));
  if (!plan.send_body || length == 0)
    return;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    soup_server_message_set_status(msg, SOUP_STATUS_NOT_FOUND, nullptr);
    soup_message_headers_set_content_length(out, 0);
    return;
  }
  auto *stream = new file_stream{fd, plan.offset, plan.offset + plan.length};
  soup_message_body_set_accumulate(soup_server_message_get_response_body(msg), FALSE);
  g_signal_connect(msg, "wrote-chunk", G_CALLBACK(on_wrote_chunk), stream);
  g_signal_connect_swapped(msg, "finished", G_CALLBACK(+[](gpointer data) {
                             delete static_cast<file_stream *>(data);
                           }),
                           stream);
  append_next(msg, stream);
}

} // namespace

media_server::media_server() : m_secret(make_invoke_key()) {
  m_server = soup_server_new("server-header", nullptr, nullptr);
  soup_server_add_handler(m_server, nullptr, on_request, this, nullptr);
  GError *error = nullptr;
  if (!soup_server_listen_local(m_server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
    std::fprintf(stderr, "No media server: %s\n", error ? error->message : "");
    if (error)
      g_error_free(error);
    return;
  }
  GSList *uris = soup_server_get_uris(m_server);
  if (uris)
    m_port = static_cast<unsigned>(g_uri_get_port(static_cast<GUri *>(uris->data)));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

media_server::~media_server() {
  if (m_server) {
    soup_server_disconnect(m_server);
    g_object_unref(m_server);
  }
}

std::string media_server::origin() const {
  return running() ? "http://127.0.0.1:" + std::to_string(m_port) : std::string();
}

std::string media_server::base() const {
  return running() ? origin() + "/" + m_secret + "/" : std::string();
}

} // namespace quillfern::shell::gtk
