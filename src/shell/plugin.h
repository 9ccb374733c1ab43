#pragma once
// A plug-in of the shell: addressed by the page as "plugin:<id>|<command>".
#include <string>
#include <string_view>

#include "common/outcome.h"
#include "shell/app.h"
#include "shell/command_request.h"

namespace quell::shell {

class Plugin {
 public:
  virtual ~Plugin() = default;
  // The identifier the page and the permission grants name it by.
  virtual std::string_view id() const = 0;
  // Called once when the application is built.
  virtual Status init(App& app) { return {}; }
  // Answers one admitted command of this plug-in through request.resolver.
  // The default refuses every command.
  virtual void handle(std::string_view command, CommandRequest&& request);
  // A script the plug-in adds to every page it serves (may be empty).
  virtual std::string page_script() const { return {}; }
};

}  // namespace quell::shell
