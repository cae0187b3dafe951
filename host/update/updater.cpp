#include "updater.hpp"

#include <cstdio>
#include <fstream>
#include <vector>

#include "minisign.hpp"
#include "net/http_client.hpp"
#include "platform/system.hpp"

namespace quillfern::update {

namespace {

constexpr std::size_t max_manifest_bytes = 1u << 20;
constexpr std::size_t max_download_bytes = 1024u << 20;

struct semver {
  std::vector<unsigned long long> core;
  std::vector<std::string> pre;
};

std::vector<std::string> split(std::string_view s, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    std::size_t at = s.find(sep, start);
    out.emplace_back(s.substr(start, at == std::string_view::npos ? at : at - start));
    if (at == std::string_view::npos)
      return out;
    start = at + 1;
  }
}

bool digits(const std::string &s) {
  if (s.empty() || s.size() > 18)
    return false;
  for (char c : s)
    if (c < '0' || c > '9')
      return false;
  return true;
}

std::optional<semver> parse(std::string_view text) {
  if (!text.empty() && text.front() == 'v')
    text.remove_prefix(1);
  if (auto plus = text.find('+'); plus != std::string_view::npos)
    text = text.substr(0, plus);
  semver v;
  std::string_view core = text;
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    core = text.substr(0, dash);
    v.pre = split(text.substr(dash + 1), '.');
    for (const auto &p : v.pre)
      if (p.empty())
        return std::nullopt;
  }
  auto parts = split(core, '.');
  if (parts.size() != 3)
    return std::nullopt;
  for (const auto &p : parts) {
    if (!digits(p))
      return std::nullopt;
    v.core.push_back(std::stoull(p));
  }
  return v;
}

} // namespace

std::optional<int> compare_versions(std::string_view a, std::string_view b) {
  auto x = parse(a), y = parse(b);
  if (!x || !y)
    return std::nullopt;
  for (int i = 0; i < 3; ++i)
    if (x->core[i] != y->core[i])
      return x->core[i] < y->core[i] ? -1 : 1;
  if (x->pre.empty() || y->pre.empty())
    return x->pre.empty() == y->pre.empty() ? 0 : (x->pre.empty() ? 1 : -1);
  for (std::size_t i = 0; i < std::min(x->pre.size(), y->pre.size()); ++i) {
    const auto &p = x->pre[i], &q = y->pre[i];
    bool pn = digits(p), qn = digits(q);
    if (pn && qn) {
      if (std::stoull(p) != std::stoull(q))
        return std::stoull(p) < std::stoull(q) ? -1 : 1;
    } else if (pn != qn) {
      return pn ? -1 : 1;
    } else if (p != q) {
      return p < q ? -1 : 1;
    }
  }
  if (x->pre.size() == y->pre.size())
    return 0;
  return x->pre.size() < y->pre.size() ? -1 : 1;
}

std::vector<std::string> installer_args(std::string_view install_mode) {
  return {install_mode == "quiet" ? "/S" : "/P", "/UPDATE"};
}

std::string platform_key() { return std::string(platform::os_name()) + "-x86_64"; }

result<release> read_manifest(const shell::json &m, std::string_view key) {
  if (!m.is_object() || !m.contains("version") || !m["version"].is_string())
    return fail("The release manifest has no version.");
  release r;
  r.version = m["version"].get<std::string>();
  if (!parse(r.version))
    return fail("The release manifest's version \"" + r.version + "\" is not a version.");
  if (m.contains("notes") && m["notes"].is_string())
    r.notes = m["notes"].get<std::string>();
  if (m.contains("pub_date") && m["pub_date"].is_string())
    r.pub_date = m["pub_date"].get<std::string>();
  auto platforms = m.find("platforms");
  if (platforms == m.end() || !platforms->is_object() || !platforms->contains(std::string(key)))
    return fail("The release manifest has no download for " + std::string(key) + ".");
  const auto &entry = (*platforms)[std::string(key)];
  if (!entry.is_object() || !entry.contains("url") || !entry["url"].is_string() ||
      !entry.contains("signature") || !entry["signature"].is_string())
    return fail("The release manifest's download for " + std::string(key) +
                " lacks its address or signature.");
  r.url = entry["url"].get<std::string>();
  r.signature = entry["signature"].get<std::string>();
  if (!net::url_allowed(r.url))
    return fail("The update's address is not https.");
  return r;
}

service::service(options opts) : m_opts(std::move(opts)) {}

shell::json service::describe(const release &r, const std::string &current) {
  shell::json out = shell::json::object();
  out["version"] = r.version;
  out["currentVersion"] = current;
  out["body"] = r.notes;
  out["date"] = r.pub_date.empty() ? shell::json(nullptr) : shell::json(r.pub_date);
  return out;
}

result<std::optional<release>> service::check() {
  if (!net::url_allowed(m_opts.endpoint))
    return fail("The release manifest's address is not https.");
  net::http_request request;
  request.url = m_opts.endpoint;
  request.timeout = std::chrono::seconds(30);
  request.max_body = max_manifest_bytes;
  request.headers = {{"Accept", "application/json"}};
  auto answer = net::send(request);
  if (!answer)
    return fail(answer.error());
  if (answer.value().status == 204)
    return std::optional<release>();
  if (!answer.value().success())
    return fail("The release manifest answered " + net::status_text(answer.value().status));
  shell::json manifest = shell::json::parse(answer.value().body, nullptr, false);
  if (manifest.is_discarded())
    return fail("The release manifest is not JSON.");
  // A version that is not newer is no update, whatever else the manifest holds.
  if (manifest.is_object() && manifest.contains("version") && manifest["version"].is_string()) {
    auto newer = compare_versions(manifest["version"].get<std::string>(), m_opts.current_version);
    if (newer && *newer <= 0) {
      std::lock_guard lock(m_mutex);
      m_found.reset();
      return std::optional<release>();
    }
  }
  auto read = read_manifest(manifest, platform_key());
  if (!read)
    return fail(read.error());
  auto newer = compare_versions(read.value().version, m_opts.current_version);
  std::lock_guard lock(m_mutex);
  if (!newer || *newer <= 0) {
    m_found.reset();
    return std::optional<release>();
  }
  m_found = read.value();
  return std::optional<release>(read.value());
}

result<platform::installer_outcome>
service::download_and_install(std::string_view version, const progress_handler &progress) {
  std::optional<release> found;
  {
    std::lock_guard lock(m_mutex);
    found = m_found;
  }
  if (!found || found->version != version)
    return fail("No update is waiting to install; check for updates again.");
  auto newer = compare_versions(found->version, m_opts.current_version);
  if (!newer || *newer <= 0)
    return fail("The update is not newer than this version.");

  net::http_request request;
  request.url = found->url;
  request.timeout = std::chrono::minutes(30);
  request.max_body = max_download_bytes;
  request.headers = {{"Accept", "application/octet-stream"}};
  bool started = false;
  std::uint64_t seen = 0;
  request.on_progress = [&](std::uint64_t received, std::optional<std::uint64_t> total) {
    if (!started) {
      started = true;
      shell::json data = shell::json::object();
      data["contentLength"] = total && *total > 0 ? shell::json(*total) : shell::json(nullptr);
      progress({{"event", "Started"}, {"data", data}});
    }
    if (received > seen) {
      progress({{"event", "Progress"}, {"data", {{"chunkLength", received - seen}}}});
      seen = received;
    }
  };
  auto answer = net::send(request);
  if (!answer)
    return fail(answer.error());
  if (!answer.value().success())
    return fail("The download answered " + net::status_text(answer.value().status));
  if (!started)
    progress({{"event", "Started"}, {"data", {{"contentLength", nullptr}}}});
  const std::string &bytes = answer.value().body;
  if (auto checked = verify_minisign(bytes, found->signature, m_opts.public_key); !checked)
    return fail(checked.error());
  progress({{"event", "Finished"}});

  // The installer runs on a file written from the very buffer that was checked.
  std::error_code ec;
  std::filesystem::path dir = m_opts.work_dir / "updates";
  std::filesystem::create_directories(dir, ec);
  std::string name = "quillfern-" + found->version + "-setup.exe";
  std::filesystem::path file = dir / name;
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
      return fail("Could not save the update: " + file.string());
  }
  const auto args = installer_args(m_opts.install_mode);
  if (m_opts.installer)
    return m_opts.installer(file, args);
  return platform::run_installer(file, args, m_opts.work_dir);
}

} // namespace quillfern::update
