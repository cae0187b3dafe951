#pragma once
// A telemetry service that sends to a loopback server, for crash tests.

#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "crash/crash.hpp"
#include "net/tests/loopback_server.hpp"
#include "platform/tests/temp_dir.hpp"
#include "testing/env.hpp"

namespace quillfern::testing {

using telemetry::body_json;

struct sender {
  quillfern::testing::temp_dir tmp;
  quillfern::testing::loopback_server server;
  std::vector<std::thread> jobs;
  bool existing = false;
  std::unique_ptr<telemetry::service> svc;
  sender() {
    telemetry::options o;
    o.data_dir = std::filesystem::path(tmp.path()) / "state";
    o.analytics_host = server.base();
    o.project_key = "qfk_test";
    o.app_version = "0.2.1";
    o.spawn = [this](std::function<void()> job) { jobs.emplace_back(std::move(job)); };
    svc = std::make_unique<telemetry::service>(o);
  }
  ~sender() { settle(); }
  void settle() {
    for (auto &j : jobs)
      j.join();
    jobs.clear();
  }
  std::vector<body_json> exceptions() {
    settle();
    std::vector<body_json> out;
    for (const auto &r : server.requests()) {
      auto b = body_json::parse(r.body);
      if (b["event"] == "$exception")
        out.push_back(b["properties"]);
    }
    return out;
  }
  /// Sends a waiting crash file as the Windows user "crash-tester" would
  /// (home C:\Users\crash-tester) and answers the exception events sent.
  std::vector<body_json> send_pending_as_tester(const std::filesystem::path &path) {
    {
      env_guard profile("USERPROFILE", "C:\\Users\\crash-tester");
      env_guard home("HOME", std::nullopt);
      crash::send_pending_crash_from(path, *svc);
      // The send reads the environment on its own thread: join it before
      // the guards change the environment back.
      settle();
    }
    return exceptions();
  }
};


} // namespace quillfern::testing
