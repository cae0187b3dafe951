#include "events.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "platform/file_system.hpp"
#include "scrub/scrub.hpp"

namespace quillfern::telemetry {

namespace {

using shell::json;

constexpr std::array<std::string_view, 23> viewer_kinds = {
    "archive", "audio",    "code",  "comic",    "data",  "diagram", "ebook", "email",
    "fb2",     "font",     "image", "iwork",    "markdown", "model", "notebook", "odt",
    "pdf",     "rtf",      "sheet", "slides",   "text",  "video",   "word"};

constexpr std::array<std::string_view, 202> known_extensions = {
    "aac", "adoc", "arw", "asciidoc", "avif", "bash", "bat", "bib", "bmp", "c", "cbt", "cbz",
    "cc", "cfg", "cjs", "clj", "cljc", "cljs", "cmake", "cmd", "conf", "cpp", "cr2", "cr3",
    "cs", "css", "csv", "cts", "cxx", "dart", "db3", "diff", "dng", "docx", "dot", "drawio",
    "edn", "eml", "env", "epub", "erf", "erl", "ex", "excalidraw", "exs", "fb2", "fish",
    "flac", "gif", "glb", "gltf", "go", "gql", "gradle", "graphql", "groovy", "gv", "gz", "h",
    "hcl", "heic", "heif", "hh", "hpp", "hs", "htm", "html", "hxx", "ico", "ini", "ipynb",
    "jar", "java", "jl", "jpeg", "jpg", "js", "json", "json5", "jsonc", "jsonl", "jsx", "jxl",
    "kdc", "key", "kt", "kts", "less", "log", "ltx", "lua", "m4a", "m4v", "markdown", "md",
    "mdown", "mermaid", "mjs", "mk", "mkd", "mkdn", "ml", "mli", "mm", "mmd", "mov", "mp3",
    "mp4", "mts", "ndjson", "nef", "nix", "nrw", "numbers", "obj", "odp", "ods", "odt", "oga",
    "ogg", "ogv", "opus", "orf", "org", "otf", "pages", "parquet", "patch", "pdf", "pef",
    "php", "pl", "pm", "png", "potx", "ppsx", "pptm", "pptx", "properties", "proto", "ps1",
    "psb", "psd", "py", "pyi", "r", "raf", "rb", "rs", "rst", "rtf", "rw2", "sass", "scala",
    "scss", "sh", "sql", "sqlite", "sqlite3", "sr2", "srf", "srt", "srw", "stl", "sty",
    "svelte", "svg", "swift", "tab", "tar", "tex", "text", "tf", "tgz", "tif", "tiff", "toml",
    "ts", "tsv", "tsx", "ttf", "txt", "vtt", "vue", "wav", "webm", "webp", "woff", "woff2",
    "x3f", "xhtml", "xls", "xlsm", "xlsx", "xml", "xsd", "xsl", "yaml", "yml", "zig", "zip",
    "zsh"};

struct class_group {
  std::string_view name;
  std::vector<std::string_view> phrases;
};

const std::vector<class_group> &error_groups() {
  static const std::vector<class_group> groups = {
      {"too_big", {"too big", "too large", "the limit is", "out of memory"}},
      {"permission",
       {"permission denied", "operation not permitted", "access is denied", "os error 13",
        "os error 1)", "os error 5)"}},
      {"file_missing",
       {"does not exist", "no such file", "cannot find the file", "os error 2)",
        "not in the archive"}},
      {"encrypted", {"password", "encrypted"}},
      {"empty", {"is empty", "came out empty", "has no ", "there are no ", "there is no "}},
      {"invalid_file",
       {"not a ", "invalid", "corrupt", "damaged", "malformed", "parsing error", "parse error",
        "unexpected", "does not look like", "could not be unpacked", "unsupported",
        "not supported"}},
      {"load_failed",
       {"failed to load", "could not load", "could not read", "could not be read",
        "failed to fetch"}},
  };
  return groups;
}

[[noreturn]] void refuse(const std::string &reason) { throw std::invalid_argument(reason); }

const json *field(const json &obj, const char *key) {
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

std::string required_text(const json &obj, const char *key) {
  const json *v = field(obj, key);
  if (!v)
    refuse(std::string("missing field `") + key + "`");
  if (!v->is_string())
    refuse("invalid type: " + shell::describe_unexpected(*v) + ", expected a string");
  return v->get<std::string>();
}

std::optional<std::string> optional_text(const json &obj, const char *key) {
  const json *v = field(obj, key);
  if (!v || v->is_null())
    return std::nullopt;
  if (!v->is_string())
    refuse("invalid type: " + shell::describe_unexpected(*v) + ", expected a string or null");
  return v->get<std::string>();
}

std::uint64_t required_size(const json &obj, const char *key) {
  const json *v = field(obj, key);
  if (!v)
    refuse(std::string("missing field `") + key + "`");
  if (v->is_number_unsigned() || (v->is_number_integer() && v->get<std::int64_t>() >= 0))
    return v->get<std::uint64_t>();
  refuse("invalid type: " + shell::describe_unexpected(*v) + ", expected u64");
}

} // namespace

usage_event read_event(const json &value) {
  if (!value.is_object())
    refuse("invalid type: " + shell::describe_unexpected(value) + ", expected an event object");
  const json *tag = field(value, "event");
  if (!tag)
    refuse("missing field `event`");
  if (!tag->is_string())
    refuse("invalid type: " + shell::describe_unexpected(*tag) + ", expected a string");
  std::string name = tag->get<std::string>();
  if (name == "document_opened")
    return document_opened{optional_text(value, "viewer"), required_text(value, "ext"),
                           required_size(value, "size")};
  if (name == "viewer_failed")
    return viewer_failed{optional_text(value, "viewer"), required_text(value, "ext"),
                         required_text(value, "error"), optional_text(value, "path")};
  refuse("unknown variant `" + name + "`, expected `document_opened` or `viewer_failed`");
}

std::string kind_name(const std::optional<std::string> &viewer) {
  if (!viewer)
    return "none";
  for (auto kind : viewer_kinds)
    if (*viewer == kind)
      return *viewer;
  return "other";
}

std::string ext_name(std::string_view ext) {
  std::string name = platform::lower_case(scrub::trim_white_space(ext));
  if (name.empty())
    return "none";
  for (auto known : known_extensions)
    if (name == known)
      return name;
  return "other";
}

std::string size_bucket(std::uint64_t bytes) {
  double x = static_cast<double>(bytes) / 1000000.0;
  if (x < 1)
    return "<1MB";
  if (x < 10)
    return "1-10MB";
  if (x < 100)
    return "10-100MB";
  if (x < 1000)
    return "100MB-1GB";
  return ">1GB";
}

std::string error_class(std::string_view error) {
  std::string text = platform::lower_case(error);
  for (const auto &group : error_groups())
    for (auto phrase : group.phrases)
      if (text.find(phrase) != std::string::npos)
        return std::string(group.name);
  return "other";
}

std::string error_detail(std::string_view error, const std::optional<std::string> &path) {
  std::vector<std::string> known;
  if (path)
    known.push_back(*path);
  return scrub::first_chars(
      scrub::scrub_personal_data(scrub::trim_white_space(error), known), 300);
}

void track(service &svc, const usage_event &event) {
  if (const auto *opened = std::get_if<document_opened>(&event)) {
    body_json p = body_json::object();
    p["viewer"] = kind_name(opened->viewer);
    p["ext"] = ext_name(opened->ext);
    p["size"] = size_bucket(opened->size);
    svc.capture("document_opened", std::move(p));
    return;
  }
  const auto &failed = std::get<viewer_failed>(event);
  std::string detail = error_detail(failed.error, failed.path);
  std::string viewer = kind_name(failed.viewer);
  std::string cls = error_class(failed.error);
  body_json p = body_json::object();
  p["viewer"] = viewer;
  p["ext"] = ext_name(failed.ext);
  p["error"] = cls;
  p["error_detail"] = detail;

  body_json frame = {{"platform", "custom"},
                     {"lang", "javascript"},
                     {"function", viewer + " viewer"},
                     {"module", "viewers"},
                     {"filename", "src/viewers/" + viewer},
                     {"resolved", true},
                     {"in_app", true}};
  body_json exception = {
      {"type", viewer + " " + cls},
      {"value", detail.empty() ? viewer + " viewer failed: " + cls : detail},
      {"mechanism", {{"handled", true}, {"synthetic", true}}},
      {"stacktrace", {{"type", "raw"}, {"frames", body_json::array({frame})}}}};
  body_json ex = p;
  ex["$exception_level"] = "error";
  ex["$exception_fingerprint"] = "viewer:" + viewer + ":" + cls;
  ex["$exception_list"] = body_json::array({exception});
  svc.capture("$exception", std::move(ex));
  svc.capture("viewer_failed", std::move(p));
}

void register_telemetry_commands(shell::command_table &table, service &svc) {
  using shell::run_kind;
  table.add("telemetry_start", run_kind::inline_call, [&svc](const shell::request &req) -> json {
    return svc.telemetry_start(shell::arg<bool>(req, "existing"));
  });
  table.add("set_telemetry", run_kind::inline_call, [&svc](const shell::request &req) -> json {
    return svc.set_telemetry(shell::arg<bool>(req, "on"));
  });
  table.add("dismiss_telemetry_notice", run_kind::inline_call,
            [&svc](const shell::request &) -> json { return svc.dismiss_notice(); });
  table.add("track", run_kind::inline_call, [&svc](const shell::request &req) -> json {
    json raw = shell::arg<json>(req, "event");
    usage_event event;
    try {
      event = read_event(raw);
    } catch (const std::invalid_argument &e) {
      shell::throw_invalid_arg(req, "event", e.what());
    }
    track(svc, event);
    return nullptr;
  });
}

} // namespace quillfern::telemetry
