#include "update_commands.hpp"

#include "shell/app_shell.hpp"

namespace quillfern::update {

std::function<void(const shell::request &, shell::responder)>
make_updater_handler(std::shared_ptr<service> svc, std::string current_version,
                     std::function<void(std::function<void()>)> spawn) {
  return [svc, current_version, spawn](const shell::request &req, shell::responder respond) {
    std::string name = req.name.substr(req.name.find('|') + 1);
    if (name == "check") {
      spawn([svc, current_version, respond] {
        auto found = svc->check();
        if (!found)
          respond(fail(found.error()));
        else if (!found.value())
          respond(shell::json(nullptr));
        else
          respond(service::describe(*found.value(), current_version));
      });
      return;
    }
    if (name == "download_and_install") {
      std::string version;
      try {
        version = shell::arg<std::string>(req, "version");
      } catch (const std::exception &e) {
        respond(fail(e.what()));
        return;
      }
      shell::app_shell *app = req.shell;
      std::string label = req.window_label;
      spawn([svc, version, respond, app, label] {
        // Events and the answer go through the main thread in order, so the
        // page sees Finished before the call resolves.
        auto send = [app, label](const shell::json &event) {
          if (app)
            app->post_to_main([app, label, event] { app->emit_to(label, progress_event, event); });
        };
        auto done = svc->download_and_install(version, send);
        if (done && done.value() == platform::installer_outcome::started && app) {
          // The installer (update mode) replaces this program and starts the
          // new version: the loop ends in the same main-thread step as the
          // answer, before the page could restart the old program.
          app->post_to_main([app, respond] {
            respond(shell::json(nullptr));
            app->request_exit(0);
          });
          return;
        }
        shell::reply answer = done ? shell::reply(shell::json(nullptr)) : shell::reply(fail(done.error()));
        if (app)
          app->post_to_main([respond, answer] { respond(answer); });
        else
          respond(answer);
      });
      return;
    }
    respond(fail("Command " + req.name + " not found"));
  };
}

} // namespace quillfern::update
