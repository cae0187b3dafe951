#pragma once
// The http form of the local-file scheme on 127.0.0.1, for audio and video:
// WebKitGTK's media pipeline cannot read custom schemes.

#include <libsoup/soup.h>

#include <string>

namespace quillfern::shell::gtk {

class media_server {
public:
  media_server();
  ~media_server();
  media_server(const media_server &) = delete;
  media_server &operator=(const media_server &) = delete;

  bool running() const { return m_port != 0; }
  /// "http://127.0.0.1:<port>", or empty when the server could not start.
  std::string origin() const;
  /// origin + "/<secret>/": a file's address is this plus its encoded path.
  std::string base() const;

  const std::string &secret() const { return m_secret; }
  unsigned port() const { return m_port; }

private:
  SoupServer *m_server = nullptr;
  std::string m_secret;
  unsigned m_port = 0;
};

} // namespace quillfern::shell::gtk
