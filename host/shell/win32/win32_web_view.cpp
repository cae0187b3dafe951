// Each window's web view: its settings, request filters, page scripts and
// handlers, and the command bridge over its message channel.

#include "bridge_messages.hpp"
#include "platform/page_origins.hpp"
#include "shell/back_end_common.hpp"
#include "shell/bridge_checks.hpp"
#include "shell/page/page_scripts.hpp"
#include "shell_internal.hpp"
#include "win32_shell.hpp"

namespace quillfern::shell::win32 {

using platform::app_origin;
using platform::asset_base;
using platform::win32::widen;

namespace {

// Scripts added to the web view run in every frame of every document; ours
// belong only to the app's own top frame.
std::string own_top_frame_only(const std::string &script) {
  return "(function () {\nif (window !== window.top || location.origin !== " +
         dump_json(json(std::string(app_origin))) + ") return;\n" + script + "\n})();\n";
}


/// A handler for a view event with arguments `Args`: on the main thread,
/// runs `fn(entry, args)` for the window `label` while it is open.
template <class Handler, class Args, class F>
com_ptr<Handler> window_event(win32_shell &shell, const IID &iid,
                              std::string label, F fn) {
  return make_handler<Handler, wv2::ICoreWebView2 *, Args *>(
      iid, [&shell, label = std::move(label), fn](wv2::ICoreWebView2 *, Args *args) {
        main_boundary([&] {
          if (window_entry *w = shell.find_window(label))
            fn(*w, args);
        });
        return S_OK;
      });
}

/// One bridge call waiting for its answer: answered once, from any thread,
/// and posted to the page on the main thread. Dropped unanswered, it
/// answers with a failure.
struct pending_call {
  std::string label;
  json id;
  std::atomic<bool> answered{false};

  pending_call(std::string l, json i) : label(std::move(l)), id(std::move(i)) {}
  ~pending_call() {
    if (!answered.load())
      post(fail("The command gave no answer."));
  }
  void answer(reply r) {
    if (answered.exchange(true))
      return;
    post(std::move(r));
  }
  void post(reply r) {
    std::string text = answer_message(id, r);
    std::string l = label;
    auto send = [l, text = std::move(text)] {
      if (!current_shell())
        return;
      if (window_entry *w = current_shell()->find_window(l); w && w->view)
        w->view->PostWebMessageAsJson(widen(text).c_str());
    };
    if (current_shell())
      current_shell()->post_to_main(std::move(send));
  }
};


} // namespace

std::string win32_shell::bridge_page_script(const window_spec &spec) const {
  json init = page_init(m_key, spec.label, "", m_options.page_values);
  init["__transport"] = "message";
  return own_top_frame_only(std::string(bridge_script()) + "\ninstallBridge(" + dump_json(init) +
                            ");");
}

void win32_shell::set_up_view(window_entry &entry) {
  fit_view(entry);
  if (auto c4 = entry.controller.query<wv2::ICoreWebView2Controller4>(
          wv2::IID_ICoreWebView2Controller4))
    c4->put_AllowExternalDrop(FALSE);

  com_ptr<wv2::ICoreWebView2Settings> settings;
  if (SUCCEEDED(entry.view->get_Settings(settings.put())) && settings) {
    settings->put_IsStatusBarEnabled(FALSE);
    settings->put_AreDevToolsEnabled(m_options.automation ? TRUE : FALSE);
    settings->put_IsZoomControlEnabled(FALSE);
    settings->put_IsWebMessageEnabled(TRUE);
    // Reload, print, find and zoom keys are the browser's, not the app's.
    if (auto s3 = settings.query<wv2::ICoreWebView2Settings3>(wv2::IID_ICoreWebView2Settings3))
      s3->put_AreBrowserAcceleratorKeysEnabled(m_options.automation ? TRUE : FALSE);
  }

  wv2::ICoreWebView2 *view = entry.view.get();
  std::string label = entry.label;
  view->AddWebResourceRequestedFilter(widen(app_base() + "*").c_str(),
                                      wv2::COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
  view->AddWebResourceRequestedFilter(widen(std::string(asset_base) + "*").c_str(),
                                      wv2::COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
  EventRegistrationToken token{};
  view->add_WebResourceRequested(
      window_event<wv2::ICoreWebView2WebResourceRequestedEventHandler,
                   wv2::ICoreWebView2WebResourceRequestedEventArgs>(
          *this, wv2::IID_ICoreWebView2WebResourceRequestedEventHandler, label,
          [this](window_entry &w, auto *args) { serve(w, args); })
          .get(),
      &token);

  auto no_result =
      make_handler<wv2::ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
                   HRESULT, LPCWSTR>(
          wv2::IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
          [](HRESULT, LPCWSTR) { return S_OK; });
  view->AddScriptToExecuteOnDocumentCreated(widen(bridge_page_script(entry.spec)).c_str(),
                                            no_result.get());
  view->AddScriptToExecuteOnDocumentCreated(
      widen(own_top_frame_only(std::string(link_opener_script()) + "\ninstallLinkOpener();"))
          .c_str(),
      no_result.get());

  view->add_NavigationStarting(
      make_handler<wv2::ICoreWebView2NavigationStartingEventHandler, wv2::ICoreWebView2 *,
                   wv2::ICoreWebView2NavigationStartingEventArgs *>(
          wv2::IID_ICoreWebView2NavigationStartingEventHandler,
          [this, label](wv2::ICoreWebView2 *,
                        wv2::ICoreWebView2NavigationStartingEventArgs *args) {
            LPWSTR raw = nullptr;
            args->get_Uri(&raw);
            std::string uri = take_co_string(raw);
            window_entry *w = find_window(label);
            // The stopped page is ours: its navigation is let through once.
            bool ours = w && std::exchange(w->showing_stopped_page, false);
            if (!ours && !allowed_navigation(uri, app_base()))
              args->put_Cancel(TRUE);
            return S_OK;
          })
          .get(),
      &token);
  view->add_NewWindowRequested(
      make_handler<wv2::ICoreWebView2NewWindowRequestedEventHandler, wv2::ICoreWebView2 *,
                   wv2::ICoreWebView2NewWindowRequestedEventArgs *>(
          wv2::IID_ICoreWebView2NewWindowRequestedEventHandler,
          [](wv2::ICoreWebView2 *, wv2::ICoreWebView2NewWindowRequestedEventArgs *args) {
            args->put_Handled(TRUE); // pages never open windows of their own
            return S_OK;
          })
          .get(),
      &token);
  view->add_WebMessageReceived(
      window_event<wv2::ICoreWebView2WebMessageReceivedEventHandler,
                   wv2::ICoreWebView2WebMessageReceivedEventArgs>(
          *this, wv2::IID_ICoreWebView2WebMessageReceivedEventHandler, label,
          [this](window_entry &w, auto *args) { message_received(w, args); })
          .get(),
      &token);
  view->add_ProcessFailed(
      window_event<wv2::ICoreWebView2ProcessFailedEventHandler,
                   wv2::ICoreWebView2ProcessFailedEventArgs>(
          *this, wv2::IID_ICoreWebView2ProcessFailedEventHandler, label,
          [this](window_entry &w, auto *args) { process_failed(w, args); })
          .get(),
      &token);
  view->add_ContainsFullScreenElementChanged(
      make_handler<wv2::ICoreWebView2ContainsFullScreenElementChangedEventHandler,
                   wv2::ICoreWebView2 *, IUnknown *>(
          wv2::IID_ICoreWebView2ContainsFullScreenElementChangedEventHandler,
          [this, label](wv2::ICoreWebView2 *sender, IUnknown *) {
            main_boundary([&] {
              BOOL full = FALSE;
              sender->get_ContainsFullScreenElement(&full);
              if (window_entry *w = find_window(label))
                set_full_screen(*w, full != FALSE);
            });
            return S_OK;
          })
          .get(),
      &token);
  view->Navigate(widen(entry.page_uri).c_str());
  if (entry.spec.focus && ::GetForegroundWindow() == entry.hwnd)
    entry.controller->MoveFocus(wv2::COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
}

void win32_shell::fit_view(window_entry &entry) {
  if (!entry.controller)
    return;
  RECT client{};
  ::GetClientRect(entry.hwnd, &client);
  entry.controller->put_Bounds(client);
}

void win32_shell::message_received(window_entry &entry,
                                   wv2::ICoreWebView2WebMessageReceivedEventArgs *args) {
  LPWSTR raw = nullptr;
  args->get_Source(&raw);
  std::string source = take_co_string(raw);
  if (!from_app_origin(source, app_origin))
    return; // not our page: no answer
  raw = nullptr;
  if (FAILED(args->get_WebMessageAsJson(&raw)))
    return;
  std::string text = take_co_string(raw);
  auto parsed = parse_bridge_message(text);
  if (auto *bad = std::get_if<bridge_message_error>(&parsed)) {
    if (bad->id)
      std::make_shared<pending_call>(entry.label, *bad->id)->answer(fail(bad->message));
    return;
  }
  bridge_message &message = std::get<bridge_message>(parsed);
  auto call = std::make_shared<pending_call>(entry.label, message.id);
  responder respond = [call](reply r) { call->answer(std::move(r)); };
  if (message.key != m_key) {
    respond(fail("The host refused the request."));
    return;
  }
  request command = std::move(message.call);
  command.window_label = entry.label;
  command.shell = this;
  route_command(std::move(command), *this, m_options, respond);
}

void win32_shell::process_failed(window_entry &entry,
                                 wv2::ICoreWebView2ProcessFailedEventArgs *args) {
  wv2::COREWEBVIEW2_PROCESS_FAILED_KIND kind =
      wv2::COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED;
  args->get_ProcessFailedKind(&kind);
  if (kind == wv2::COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE ||
      kind == wv2::COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED ||
      m_exit_requested || !entry.view)
    return;
  const char *why = kind == wv2::COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED
                        ? "lost its browser process"
                        : "crashed";
  if (entry.reloads.allow(reload_guard::clock::now())) {
    std::fprintf(stderr, "The page of window %s %s; loading it again.\n",
                 entry.label.c_str(), why);
    entry.view->Navigate(widen(entry.page_uri).c_str());
    return;
  }
  std::fprintf(stderr,
               "The page of window %s %s again; it is not loaded again "
               "until the user asks.\n",
               entry.label.c_str(), why);
  entry.showing_stopped_page = true;
  entry.view->NavigateToString(widen(stopped_page_html(entry.page_uri)).c_str());
}

} // namespace quillfern::shell::win32
