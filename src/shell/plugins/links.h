#pragma once
// Links that leave the web view: addresses beginning "http://", "https://",
// "mailto:" or "tel:", shared by the shell and opener plug-ins.
#include <string>
#include <string_view>
#include <vector>

#include "shell/plugins/plugin_call.h"

namespace quell::shell::plugins {

// Whether `address` begins with one of the four prefixes (the scheme
// compared without regard to case).
bool is_external_address(std::string_view address);

// The page script that takes clicks on such links out of the web view by
// sending `command` with {<arg_key>: address}. The shell's handler takes
// links with target "_blank"; the opener's (`with_modifiers`) also takes
// ctrl-, shift- and meta-clicks and leaves a click already handled alone.
std::string external_link_script(std::string_view command, std::string_view arg_key, bool with_modifiers);

// Opens `targets` (addresses or local paths) for `call` and answers it with
// null or the failure text. In a window the desktop's handler opens them;
// in serve mode the page that made the call does (`page_request`: {type:
// "link", url} or {type: "path", paths, reveal}), and the native side
// starts nothing.
void open_outside(PluginCall&& call, Json page_request, std::vector<std::string> targets);

}  // namespace quell::shell::plugins
