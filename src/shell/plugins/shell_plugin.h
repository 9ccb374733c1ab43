#pragma once
// The "shell" plug-in: opens web, mail and telephone addresses with the
// desktop's default handler. It opens nothing else: page text must not
// be able to launch local files or programs.
//
// Page calls:
//   "plugin:shell|open" {path, with?} → null once the handler was started.
//     `path` must begin with "http://", "https://", "mailto:" or "tel:",
//     else it rejects with "Not allowed to open <path>: the shell opens only
//     http, https, mailto and tel addresses"; a `with` program is refused.
//     The desktop's failure text is passed on.
//
// Its page script sends "plugin:shell|open" for clicks on such links with
// target "_blank" (see links.h).
#include "shell/plugin.h"

namespace quell::shell::plugins {

class ShellPlugin : public Plugin {
 public:
  std::string_view id() const override { return "shell"; }
  void handle(std::string_view command, CommandRequest&& request) override;
  std::string page_script() const override;
};

// The refusal of a chosen program, shared by the shell and the opener.
inline constexpr const char* kChosenProgramRefused = "Opening with a chosen program is not allowed";

}  // namespace quell::shell::plugins
