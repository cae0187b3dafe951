/*
 * Builds the host's configuration record from two JSON texts linked into the program, the
 * configuration and its settings. load_settings parses the built-in settings and, where the mode
 * allows, lays an override file over them. build_record_from then fills the placeholders in the
 * whole parsed configuration before reading a field from it, and checks the version, the
 * development URL and the window patterns on the way. Bad configuration ends in the runtime_error
 * thrown by invalid.
 */
#include "config.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "config/glob_pattern.hpp"
#include "config/permissions.hpp"
#include "config/window_icon.hpp"

// Linked in from the sources by config_text.S.
extern "C" const unsigned char qf_config_text[];
extern "C" const unsigned char qf_config_text_end[];
extern "C" const unsigned char qf_settings_text[];
extern "C" const unsigned char qf_settings_text_end[];

namespace quillfern::config {

namespace {

using shell::json;

[[noreturn]] void invalid(const std::string &what) {
  throw std::runtime_error("invalid configuration: " + what);
}

// The length is the distance between the two linked symbols, so the text needs no terminating
// zero.
std::string_view settings_text() {
  return {reinterpret_cast<const char *>(qf_settings_text),
          static_cast<std::size_t>(qf_settings_text_end - qf_settings_text)};
}

// Numbers may not have leading zeros: "1.2.3-rc.1+b5" passes, while "1.02.3" and "1.2" do not.
bool is_semver(const std::string &v) {
  static const std::regex re(
      R"(^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*))"
      R"((-(0|[1-9]\d*|\d*[A-Za-z-][0-9A-Za-z-]*)(\.(0|[1-9]\d*|\d*[A-Za-z-][0-9A-Za-z-]*))*)?)"
      R"((\+[0-9A-Za-z-]+(\.[0-9A-Za-z-]+)*)?$)");
  return std::regex_match(v, re);
}

// scheme://host[:port][/path?query#fragment], host a name or [IPv6].
bool is_url(const std::string &u) {
  static const std::regex re(
      R"(^[A-Za-z][A-Za-z0-9+.-]*://([^/?#:@\[\]\s]+|\[[0-9A-Fa-f:.]+\])(:(\d{1,5}))?([/?#]\S*)?$)");
  std::smatch m;
  if (!std::regex_match(u, m, re))
    return false;
  // Group 3 holds the port digits. The pattern allows at most five, so stoul cannot overflow;
  // 65535 passes and 70000 is refused.
  return !m[3].matched || std::stoul(m[3].str()) <= 65535;
}

// Works in place and descends into arrays and objects. Only values are filled; object keys stay as
// they are.
void fill_placeholders(json &value, const json &settings) {
  if (value.is_string()) {
    std::string s = value.get<std::string>();
    std::size_t pos = 0;
    while ((pos = s.find("${", pos)) != std::string::npos) {
      std::size_t end = s.find('}', pos);
      if (end == std::string::npos)
        invalid("unclosed placeholder in \"" + s + "\"");
      std::string name = s.substr(pos + 2, end - pos - 2);
      auto it = settings.find(name);
      if (it == settings.end() || !it->is_string())
        invalid("no setting `" + name + "`");
      std::string v = it->get<std::string>();
      s.replace(pos, end - pos + 1, v);
      // Continuing after the inserted text means a "${" inside a setting is not expanded again.
      // Without this, a setting that contains its own placeholder would loop forever.
      pos += v.size();
    }
    value = s;
  } else if (value.is_structured()) {
    for (auto &item : value)
      fill_placeholders(item, settings);
  }
}

// Takes a plain string or a list: ["'self'", "https:"] becomes "'self' https:". An element that is
// not a string throws a JSON exception, which build_record_from reports.
std::string joined_sources(const json &sources) {
  if (sources.is_string())
    return sources.get<std::string>();
  std::string out;
  for (const auto &s : sources) {
    if (!out.empty())
      out += ' ';
    out += s.get<std::string>();
  }
  return out;
}

shell::window_spec window_from(const json &w) {
  shell::window_spec spec;
  // Passing the field's own value as the default keeps the defaults of window_spec for absent
  // keys. A key of the wrong type still throws.
  spec.label = w.value("label", spec.label);
  spec.page = w.value("url", spec.page);
  spec.title = w.value("title", spec.title);
  spec.width = w.value("width", spec.width);
  spec.height = w.value("height", spec.height);
  if (w.contains("minWidth"))
    spec.min_width = w.at("minWidth").get<double>();
  if (w.contains("minHeight"))
    spec.min_height = w.at("minHeight").get<double>();
  spec.create = w.value("create", spec.create);
  spec.drag_drop = w.value("dragDropEnabled", spec.drag_drop);
  spec.focus = w.value("focus", spec.focus);
  spec.always_on_top = w.value("alwaysOnTop", spec.always_on_top);
  return spec;
}

settings settings_from(const json &s) {
  // at throws for a missing key, which makes every setting read through it required. analytics_key
  // is looked for first and stays empty when absent.
  auto text = [&](const char *key) { return s.at(key).get<std::string>(); };
  // The values are matched to the members of settings by position. All are strings, so the
  // compiler would not notice two of them swapped.
  settings out{text("site_base"),       text("analytics_eu"),
               text("analytics_us"),    text("update_endpoint"),
               text("update_pubkey"),   text("support_email"),
               text("authors")};
  if (s.contains("analytics_key"))
    out.analytics_key = text("analytics_key");
  return out;
}

} // namespace

std::string_view config_text() {
  return {reinterpret_cast<const char *>(qf_config_text),
          static_cast<std::size_t>(qf_config_text_end - qf_config_text)};
}

overrides build_overrides() {
#if QF_TEST_SETTINGS
  return overrides::allowed;
#else
  return overrides::refused;
#endif
}

json load_settings(overrides mode) {
  json values = json::parse(settings_text());
  const char *path = std::getenv("QUILLFERN_SETTINGS");
  // An empty variable counts as unset.
  if (!path || !*path)
    return values;
  if (mode == overrides::refused) {
    std::fprintf(stderr, "QUILLFERN_SETTINGS is ignored: this build's settings are built in.\n");
    return values;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in)
    invalid(std::string("cannot read the settings file ") + path);
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions turned off, a syntax error gives a discarded value that is not an object, so
  // broken JSON and a non-object top level both end in the message below.
  json overrides = json::parse(text.str(), nullptr, false);
  if (!overrides.is_object())
    invalid(std::string("the settings file ") + path + " is not a JSON object");
  // The merge is shallow: a member replaces the built-in one whole, and a key the built-in
  // settings lack is added.
  for (auto &[key, value] : overrides.items())
    values[key] = value;
  return values;
}

record build_record() { return build_record_from(config_text(), load_settings()); }

record build_record_from(std::string_view text, const json &settings) {
  try {
    json c = json::parse(text);
    fill_placeholders(c, settings);
    record rec;
    rec.product_name = c.at("productName").get<std::string>();
    rec.main_binary_name = c.at("mainBinaryName").get<std::string>();
    rec.version = c.at("version").get<std::string>();
    rec.identifier = c.at("identifier").get<std::string>();
    if (!is_semver(rec.version))
      invalid("version `" + rec.version + "` is not a semantic version");

    const json &build = c.at("build");
    rec.dev_url = build.at("devUrl").get<std::string>();
    rec.dist_dir = build.at("distDir").get<std::string>();
    if (!is_url(rec.dev_url))
      invalid("development server `" + rec.dev_url + "` is not a URL");

    // The compiled patterns are thrown away. Compiling them here makes a malformed one stop the
    // start-up record from being built.
    for (auto pattern : window_patterns)
      if (auto p = glob_pattern::compile(pattern); !p)
        invalid(p.error());

    const json &app = c.at("app");
    for (const auto &w : app.at("windows"))
      rec.windows.push_back(window_from(w));
    const json &security = app.at("security");
    for (const auto &[name, sources] : security.at("csp").items())
      rec.csp.emplace_back(name, joined_sources(sources));
    rec.csp_exempt = security.value("dangerousDisableAssetCspModification",
                                    std::vector<std::string>{});

    rec.updater = c.at("plugins").at("updater");
    rec.values = settings_from(settings);
    rec.icon = load_window_icon();
    return rec;
  } catch (const json::exception &e) {
    // Only JSON errors arrive here. What invalid throws above is of another type and leaves the
    // try block unchanged, without a second prefix.
    invalid(e.what());
  }
}

} // namespace quillfern::config
