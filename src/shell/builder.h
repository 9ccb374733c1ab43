#pragma once
// Assembles the application: plug-ins, managed state, the setup step and the
// command handler, registered in a fixed order before it is built.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/outcome.h"
#include "shell/app.h"
#include "shell/command_request.h"
#include "shell/context.h"
#include "shell/plugin.h"

namespace quell::shell {

using SetupStep = std::function<Status(const AppHandle&)>;
using CommandHandler = std::function<bool(CommandRequest&&)>;

// A built application, ready for a backend (window or serve mode) to run.
struct Application {
  AppHandle app;
  std::shared_ptr<const AppContext> context;
  std::vector<std::unique_ptr<Plugin>> plugins;
  SetupStep setup;
  CommandHandler handler;

  // The registered plug-in with this identifier, or null.
  Plugin* plugin(std::string_view id) const;
};

class AppBuilder {
 public:
  explicit AppBuilder(AppHandle app = std::make_shared<App>());

  const AppHandle& app() const { return app_; }
  AppBuilder& plugin(std::unique_ptr<Plugin> plugin);
  template <class T>
  AppBuilder& manage(std::shared_ptr<T> value, std::string_view what) {
    app_->state().manage(std::move(value));
    log_.push_back("state:" + std::string(what));
    return *this;
  }
  AppBuilder& setup(SetupStep step);
  AppBuilder& invoke_handler(CommandHandler handler);

  // What was registered, in order ("plugin:os", "state:FtpState", "setup",
  // "handler"); the start-up order is a contract other parts rely on.
  const std::vector<std::string>& registrations() const { return log_; }

  // Builds the application from the context: initialises the plug-ins in
  // registration order. Fails with the first plug-in's error.
  Outcome<std::shared_ptr<Application>> build(std::shared_ptr<const AppContext> context);

 private:
  AppHandle app_;
  std::vector<std::unique_ptr<Plugin>> plugins_;
  SetupStep setup_;
  CommandHandler handler_;
  std::vector<std::string> log_;
};

}  // namespace quell::shell
