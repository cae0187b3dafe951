// The runtime's entry point, the record, and the stand-in's own message-only
// window: it runs posted tasks and reads new scenario commands every 20 ms.

#include <objbase.h>

#include <cstdio>
#include <deque>
#include <mutex>

#include "standin.hpp"

namespace standin {

namespace {

std::wstring env_var(const wchar_t *name) {
  wchar_t buffer[2048];
  DWORD n = GetEnvironmentVariableW(name, buffer, 2048);
  return n > 0 && n < 2048 ? std::wstring(buffer, n) : std::wstring();
}

std::mutex log_mutex;
FILE *log_file = nullptr;

std::mutex task_mutex;
std::deque<std::function<void()>> tasks;

constexpr UINT run_tasks = WM_APP + 1;
constexpr UINT_PTR poll_timer = 1;

struct command_reader {
  std::wstring path = env_var(L"STANDIN_COMMANDS");
  long long offset = 0;
  std::string partial;
  bool busy = false;

  void poll() {
    if (path.empty() || busy)
      return;
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE)
      return;
    LARGE_INTEGER at;
    at.QuadPart = offset;
    SetFilePointerEx(f, at, nullptr, FILE_BEGIN);
    char buffer[8192];
    DWORD got = 0;
    while (ReadFile(f, buffer, sizeof buffer, &got, nullptr) && got > 0) {
      partial.append(buffer, got);
      offset += got;
    }
    CloseHandle(f);
    busy = true; // a command may pump messages; never read twice at once
    std::size_t end;
    while ((end = partial.find('\n')) != std::string::npos) {
      std::string line = partial.substr(0, end);
      partial.erase(0, end + 1);
      if (line.find_first_not_of(" \r\t") == std::string::npos)
        continue;
      json command = json::parse(line, nullptr, /* allow_exceptions */ false);
      try {
        if (command.is_discarded() || !command.is_object())
          throw std::runtime_error("not a JSON object");
        run_command(command);
      } catch (const std::exception &e) {
        json tag = command.is_object() ? command.value("tag", json()) : json();
        log_line({{"ev", "error"}, {"tag", tag}, {"command", line}, {"message", e.what()}});
      }
    }
    busy = false;
  }
};

command_reader &commands() {
  static command_reader reader;
  return reader;
}

LRESULT CALLBACK pump_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == run_tasks) {
    for (;;) {
      std::function<void()> task;
      {
        std::lock_guard lock(task_mutex);
        if (tasks.empty())
          break;
        task = std::move(tasks.front());
        tasks.pop_front();
      }
      task();
    }
    return 0;
  }
  if (msg == WM_TIMER && wp == poll_timer) {
    commands().poll();
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

HWND make_pump() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = pump_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"StandinRuntimePump";
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              wc.hInstance, nullptr);
  SetTimer(hwnd, poll_timer, 20, nullptr);
  return hwnd;
}

std::string apartment() {
  APTTYPE type;
  APTTYPEQUALIFIER qualifier;
  if (FAILED(CoGetApartmentType(&type, &qualifier)))
    return "none";
  switch (type) {
  case APTTYPE_STA:
  case APTTYPE_MAINSTA:
    return "sta";
  case APTTYPE_MTA:
    return "mta";
  default:
    return "other";
  }
}

// ICoreWebView2EnvironmentOptions: 3 get_AdditionalBrowserArguments,
// 5 get_Language, 7 get_TargetCompatibleBrowserVersion,
// 9 get_AllowSingleSignOnUsingOSPrimaryAccount.
json read_options(void *options) {
  json out = json::object();
  auto text = [&](int slot) -> json {
    wchar_t *value = nullptr;
    HRESULT hr = call(options, slot, &value);
    if (FAILED(hr))
      return "failed";
    if (!value)
      return nullptr;
    std::string s = utf8(value);
    CoTaskMemFree(value);
    return s;
  };
  out["additional_browser_arguments"] = text(3);
  out["language"] = text(5);
  out["target_compatible_browser_version"] = text(7);
  BOOL sso = FALSE;
  out["allow_single_sign_on"] = SUCCEEDED(call(options, 9, &sso)) ? json(sso != 0) : json("failed");
  return out;
}

} // namespace

void log_line(json line) {
  std::lock_guard lock(log_mutex);
  if (!log_file) {
    std::wstring path = env_var(L"STANDIN_LOG");
    if (path.empty())
      return;
    log_file = _wfopen(path.c_str(), L"ab");
    if (!log_file)
      return;
  }
  line["t"] = GetTickCount64();
  std::string text = line.dump(-1, ' ', false, json::error_handler_t::replace);
  std::fprintf(log_file, "%s\n", text.c_str());
  std::fflush(log_file);
}

void log_call(const object *self, const char *method, json args) {
  json line = {{"ev", "call"}, {"iface", self->name}, {"method", method}, {"view", self->view}};
  for (auto &[k, v] : args.items())
    line[k] = v;
  log_line(std::move(line));
}

runtime &state() {
  static runtime r;
  return r;
}

void post(std::function<void()> task) {
  {
    std::lock_guard lock(task_mutex);
    tasks.push_back(std::move(task));
  }
  PostMessageW(state().pump, run_tasks, 0, 0);
}

void fire(source *src, int add_slot, void *sender, void *args) {
  auto list = src->handlers[add_slot]; // a handler may remove itself
  for (auto &[token, handler] : list) {
    add_ref(handler);
    call(handler, invoke_slot, sender, args);
    release(handler);
  }
}

} // namespace standin

using namespace standin;

/// The runtime's own environment-creation entry point, as the loader calls it.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE
    CreateWebViewEnvironmentWithOptionsInternal(bool check_runtime_type, int runtime_type,
                                                PCWSTR user_data_folder, IUnknown *options,
                                                void *handler) {
  runtime &r = state();
  json line = {
      {"ev", "create_environment"},
      {"check_runtime_type", check_runtime_type},
      {"runtime_type", runtime_type},
      {"user_data_folder", user_data_folder ? json(utf8(user_data_folder)) : json(nullptr)},
      {"apartment", apartment()},
      {"thread", GetCurrentThreadId()}};
  void *typed = nullptr;
  if (options && SUCCEEDED(options->QueryInterface(iid::environment_options, &typed))) {
    line["options"] = read_options(typed);
    release(typed);
  } else {
    line["options"] = options ? json("no ICoreWebView2EnvironmentOptions") : json(nullptr);
  }
  if (!handler) {
    line["result"] = "E_POINTER";
    log_line(line);
    return E_POINTER;
  }
  // The runtime refuses options without a target version.
  if (line["options"].is_object() &&
      !line["options"]["target_compatible_browser_version"].is_string()) {
    line["result"] = "E_INVALIDARG";
    log_line(line);
    return E_INVALIDARG;
  }
  log_line(line);
  if (!r.pump)
    r.pump = make_pump();
  if (!r.env)
    r.env = make_environment();
  add_ref(handler);
  post([handler] {
    environment *env = state().env;
    log_line({{"ev", "environment_ready"}});
    call(handler, invoke_slot, S_OK, static_cast<void *>(env));
    release(handler);
  });
  return S_OK;
}
