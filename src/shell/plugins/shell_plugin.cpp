/*
 * Answers the one command `open`: it reads the arguments, refuses a chosen program, checks the
 * address and only then hands the call to open_outside, so a refused call opens nothing.
 */
#include "shell/plugins/shell_plugin.h"

#include "shell/plugins/links.h"
#include "shell/plugins/plugin_call.h"

namespace quell::shell::plugins {

void ShellPlugin::handle(std::string_view command, CommandRequest&& request) {
  PluginCall call(command, std::move(request));
  if (command != "open") return call.reject_unknown(id());
  std::string path;
  std::optional<std::string> with;
  if (!call.path("path", path) || !call.optional_string("with", with)) return call.reject_args();
  // Tested before the address, so this refusal is the answer when both are unacceptable.
  if (with) return call.reject(kChosenProgramRefused);
  if (!is_external_address(path))
    return call.reject("Not allowed to open " + path + ": the shell opens only http, https, mailto and tel addresses");
  open_outside(std::move(call), Json{{"type", "link"}, {"url", path}}, {path});
}

std::string ShellPlugin::page_script() const { return external_link_script("plugin:shell|open", "path", false); }

}  // namespace quell::shell::plugins
