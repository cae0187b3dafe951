// The libcurl transport of the HTTPS client.

#include "net/transport.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace quillfern::net::transport {

namespace {

// libcurl wants its global setup done before other calls. The three functions that other code
// calls start here, and call_once makes threads arriving together wait for the first.
void global_init() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string lower(std::string_view text) {
  std::string out(text);
  // Taken as unsigned char because tolower is undefined for negative values, which bytes above 127
  // can be in a plain char.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

using url_handle = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

// libcurl allocates the part and it must be released with curl_free, so the text is copied first.
// A part the address lacks gives nullopt.
std::optional<std::string> take_part(CURLU *h, CURLUPart what) {
  char *part = nullptr;
  if (curl_url_get(h, what, &part, 0) != CURLUE_OK)
    return std::nullopt;
  std::string out(part);
  curl_free(part);
  return out;
}

// What the callbacks share during one exchange. The pointers are borrowed: request and response
// must outlive curl_easy_perform.
struct transfer {
  const http_request *request;
  http_response *response;
  std::size_t max_body;
  bool too_large = false;
  bool fresh_headers = false;
};

// Runs once for each piece of the body. Returning any count other than n makes libcurl stop the
// transfer.
std::size_t on_body(char *data, std::size_t size, std::size_t count, void *user) {
  auto *t = static_cast<transfer *>(user);
  std::size_t n = size * count;
  // Tested before appending, so the stored body never passes the limit. With a limit of 4096 and
  // 4000 bytes held, 96 more fit and 97 abort; a limit of 0 skips the test.
  if (t->max_body && t->response->body.size() + n > t->max_body) {
    t->too_large = true;
    return 0; // aborts the transfer
  }
  t->response->body.append(data, n);
  return n;
}

std::size_t on_header(char *data, std::size_t size, std::size_t count, void *user) {
  auto *t = static_cast<transfer *>(user);
  std::size_t n = size * count;
  std::string_view line(data, n);
  if (line.starts_with("HTTP/")) {
    // A new response (redirect, 100 Continue): its headers replace the old.
    t->response->headers.clear();
    return n;
  }
  auto colon = line.find(':');
  if (colon == std::string_view::npos)
    return n;
  auto trim = [](std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
      s.remove_prefix(1);
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' ||
                          s.back() == '\t'))
      s.remove_suffix(1);
    return s;
  };
  t->response->headers.emplace_back(lower(trim(line.substr(0, colon))),
                                    std::string(trim(line.substr(colon + 1))));
  return n;
}

// libcurl also calls this before any body bytes arrive, which the test on now filters out. An
// unknown total comes as 0 and is passed on as nullopt. Returning nonzero would abort the
// transfer.
int on_progress(void *user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  auto *t = static_cast<transfer *>(user);
  if (t->request->on_progress && now > 0)
    t->request->on_progress(static_cast<std::uint64_t>(now),
                            total > 0 ? std::optional<std::uint64_t>(total)
                                      : std::nullopt);
  return 0;
}

std::string transport_error(CURLcode code, const char *detail) {
  switch (code) {
  case CURLE_OPERATION_TIMEDOUT:
    return "The request timed out.";
  case CURLE_COULDNT_RESOLVE_HOST:
  case CURLE_COULDNT_RESOLVE_PROXY:
    return "The server could not be found.";
  case CURLE_COULDNT_CONNECT:
    return "Could not connect to the server.";
  case CURLE_PEER_FAILED_VERIFICATION:
  case CURLE_SSL_CONNECT_ERROR:
  case CURLE_SSL_CERTPROBLEM:
  case CURLE_SSL_CACERT_BADFILE:
    return "The secure connection could not be made.";
  default:
    break;
  }
  std::string text = "The request failed: ";
  // The buffer stays empty when libcurl has nothing specific to say; its general text for the code
  // is used then.
  text += (detail && *detail) ? detail : curl_easy_strerror(code);
  return text;
}

} // namespace

std::optional<url_parts> parse_url(std::string_view url) {
  global_init();
  url_handle h(curl_url(), curl_url_cleanup);
  std::string text(url);
  // c_str ends at the first zero byte, so text after one would go unseen by the parser; such an
  // address is refused. With flags 0 no scheme is guessed for an address that lacks one.
  if (!h || text.find('\0') != std::string::npos ||
      curl_url_set(h.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
    return std::nullopt;
  auto scheme = take_part(h.get(), CURLUPART_SCHEME);
  auto host = take_part(h.get(), CURLUPART_HOST);
  if (!scheme || !host)
    return std::nullopt;
  return url_parts{lower(*scheme), lower(*host)};
}

std::optional<std::string> resolve_url(const std::string &base, std::string_view location) {
  global_init();
  url_handle h(curl_url(), curl_url_cleanup);
  std::string text(location);
  if (!h || text.find('\0') != std::string::npos ||
      curl_url_set(h.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK ||
      curl_url_set(h.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
    return std::nullopt;
  return take_part(h.get(), CURLUPART_URL);
}

result<http_response> exchange(const http_request &req, const exchange_options &options) {
  global_init();
  const std::string &url = options.url;
  const std::string &method = options.method;
  bool with_body = options.with_body;
  auto left = options.left;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> h(curl_easy_init(), curl_easy_cleanup);
  if (!h)
    return fail("The request failed: could not start the HTTP client.");
  CURL *c = h.get();
  http_response response;
  transfer t{&req, &response, req.max_body};
  char error[CURL_ERROR_SIZE] = {0};

  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  // Keeps libcurl from using signals for time-outs, which would be unsound in a program with
  // several threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075500
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
#else
  curl_easy_setopt(c, CURLOPT_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
  // The first option checks the certificate's chain of trust, the second that it was issued for
  // this host; either alone would leave a gap.
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  // send follows redirects itself; if libcurl did, the new address would miss the check in
  // url_allowed.
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  if (options.direct)
    curl_easy_setopt(c, CURLOPT_PROXY, ""); // never through a proxy
  // At least 1, because libcurl takes 0 to mean no time limit.
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<long long>(1, left.count())));
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
  if (req.on_progress) {
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  }
  // HEAD needs NOBODY, or libcurl would wait for a body that never comes. GET is the default and
  // sets nothing; other methods just replace the method name.
  if (method == "HEAD")
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  else if (method == "POST")
    curl_easy_setopt(c, CURLOPT_POST, 1L);
  else if (method != "GET")
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
  if (with_body) {
    // libcurl does not copy these bytes, so req.body must stay unchanged until the transfer ends.
    // The explicit size lets a body contain zero bytes.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, req.body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()));
  }

  struct curl_slist *list = nullptr;
  for (const auto &[name, value] : req.headers)
    list = curl_slist_append(list, (name + ": " + value).c_str());
  if (with_body) // no "Expect: 100-continue" round trip
    list = curl_slist_append(list, "Expect:");
  // Owned only after the last append, since appending to an empty list returns a new head. libcurl
  // keeps just the pointer, so the list must last through the transfer.
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(list, curl_slist_free_all);
  if (list)
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, list);

  CURLcode code = curl_easy_perform(c);
  // Comes before the code check: stopping in on_body also yields an error code, whose general text
  // would hide the real reason.
  if (t.too_large)
    return fail("The answer is too large.");
  if (code != CURLE_OK)
    return fail(transport_error(code, error));
  // libcurl writes a long through this pointer, so an int would not do.
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  response.status = static_cast<int>(status);
  response.url = url;
  return response;
}

} // namespace quillfern::net::transport
