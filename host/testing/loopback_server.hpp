#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests: records every request and
// answers with the configured status, headers and body (one request per
// connection).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "testing/socket.hpp"

namespace quillfern::testing {

struct recorded_request {
  std::string method, target;
  std::map<std::string, std::string> headers; ///< names in lower case
  std::string body;
};

struct canned_response {
  int status = 200;
  std::string reason = "OK";
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::chrono::milliseconds delay{0}; ///< before answering
};

class loopback_server {
public:
  /// `answer` picks the response per request; the default answers 200 "{}".
  explicit loopback_server(
      std::function<canned_response(const recorded_request &)> answer = nullptr)
      : m_answer(std::move(answer)) {
    m_fd = socket::listen_loopback(m_port);
    m_thread = std::thread([this] { loop(); });
  }
  ~loopback_server() {
    m_stop = true;
    m_thread.join();
    socket::close(m_fd);
    for (auto &t : m_workers)
      t.join();
  }

  int port() const { return m_port; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(m_port); }

  std::vector<recorded_request> requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
  }
  /// Waits until at least `n` requests arrived; false on time-out.
  bool wait_for(std::size_t n, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::unique_lock lock(m_mutex);
    return m_cv.wait_for(lock, limit, [&] { return m_requests.size() >= n; });
  }

private:
  void loop() {
    while (!m_stop) {
      socket::handle client = socket::accept_within(m_fd, 50);
      if (client == socket::invalid)
        continue;
      std::lock_guard lock(m_workers_mutex);
      m_workers.emplace_back([this, client] { serve(client); });
    }
  }

  static std::string lower(std::string s) {
    for (auto &c : s)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }

  void serve(socket::handle client) {
    std::string data;
    char buf[65536];
    std::size_t head_end = std::string::npos;
    while (head_end == std::string::npos) {
      long n = socket::receive(client, buf, sizeof buf);
      if (n <= 0) {
        socket::close(client);
        return;
      }
      data.append(buf, static_cast<std::size_t>(n));
      head_end = data.find("\r\n\r\n");
    }
    recorded_request req;
    std::string head = data.substr(0, head_end);
    std::size_t line_end = head.find("\r\n");
    std::string first = head.substr(0, line_end);
    auto sp1 = first.find(' '), sp2 = first.rfind(' ');
    req.method = first.substr(0, sp1);
    req.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
    std::size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
    while (pos < head.size()) {
      std::size_t end = head.find("\r\n", pos);
      if (end == std::string::npos)
        end = head.size();
      std::string line = head.substr(pos, end - pos);
      auto colon = line.find(':');
      if (colon != std::string::npos) {
        std::string value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ')
          value.erase(0, 1);
        req.headers[lower(line.substr(0, colon))] = value;
      }
      pos = end + 2;
    }
    std::size_t length = 0;
    if (auto it = req.headers.find("content-length"); it != req.headers.end())
      length = std::stoul(it->second);
    req.body = data.substr(head_end + 4);
    while (req.body.size() < length) {
      long n = socket::receive(client, buf, sizeof buf);
      if (n <= 0)
        break;
      req.body.append(buf, static_cast<std::size_t>(n));
    }
    canned_response res;
    res.body = "{}";
    if (m_answer)
      res = m_answer(req);
    {
      std::lock_guard lock(m_mutex);
      m_requests.push_back(req);
    }
    m_cv.notify_all();
    if (res.delay.count() > 0)
      std::this_thread::sleep_for(res.delay);
    std::string out = "HTTP/1.1 " + std::to_string(res.status) + " " + res.reason + "\r\n";
    for (const auto &[k, v] : res.headers)
      out += k + ": " + v + "\r\n";
    if (req.method != "HEAD")
      out += "Content-Length: " + std::to_string(res.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    if (req.method != "HEAD")
      out += res.body;
    std::size_t sent = 0;
    while (sent < out.size()) {
      long n = socket::send(client, out.data() + sent, out.size() - sent);
      if (n <= 0)
        break;
      sent += static_cast<std::size_t>(n);
    }
    socket::close(client);
  }

  std::function<canned_response(const recorded_request &)> m_answer;
  socket::handle m_fd = socket::invalid;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
  std::mutex m_workers_mutex;
  std::vector<std::thread> m_workers;
  mutable std::mutex m_mutex;
  std::condition_variable m_cv;
  std::vector<recorded_request> m_requests;
};

} // namespace quillfern::testing
