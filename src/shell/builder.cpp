/*
 * Collects plug-ins, a setup step and a command handler through chained calls, logging each
 * registration in order, and then moves them into a shared Application. build needs a non-null app
 * handle and suits one successful call per builder, since it moves the collected parts out.
 */
#include "shell/builder.h"

namespace quell::shell {

// With duplicate identifiers the first registered plug-in wins.
Plugin* Application::plugin(std::string_view id) const {
  for (const auto& p : plugins)
    if (p->id() == id) return p.get();
  return nullptr;
}

AppBuilder::AppBuilder(AppHandle app) : app_(std::move(app)) {}

AppBuilder& AppBuilder::plugin(std::unique_ptr<Plugin> plugin) {
  log_.push_back("plugin:" + std::string(plugin->id()));
  plugins_.push_back(std::move(plugin));
  return *this;
}

AppBuilder& AppBuilder::setup(SetupStep step) {
  setup_ = std::move(step);
  log_.push_back("setup");
  return *this;
}

AppBuilder& AppBuilder::invoke_handler(CommandHandler handler) {
  handler_ = std::move(handler);
  log_.push_back("handler");
  return *this;
}

Outcome<std::shared_ptr<Application>> AppBuilder::build(std::shared_ptr<const AppContext> context) {
  for (auto& p : plugins_) {
    // An error returns before anything is moved out, though plug-ins ahead of the failing one have
    // already run init.
    if (auto st = p->init(*app_); !st) return Error{"plugin " + std::string(p->id()) + ": " + st.error()};
  }
  auto built = std::make_shared<Application>();
  built->app = app_;
  built->context = std::move(context);
  built->plugins = std::move(plugins_);
  built->setup = std::move(setup_);
  built->handler = std::move(handler_);
  return built;
}

}  // namespace quell::shell
