/*
 * Collects the system's facts into an OsFacts and serves them in two ways: one at a time through
 * handle(), and all together as a global set by page_script(). Both go through facts_json(), so an
 * answer and the global cannot disagree. The facts are held from construction on, so later changes
 * to the environment do not show.
 */
#include "shell/plugins/os_plugin.h"

#include <sys/utsname.h>

#include <cstdlib>
#include <string>

#include "shell/plugins/plugin_call.h"

namespace quell::shell::plugins {

// The charset and modifier are cut off before the comparison, so "C.UTF-8" is reduced to "C" and
// gives nullopt too.
std::optional<std::string> locale_tag(const std::string& posix_locale) {
  std::string tag = posix_locale.substr(0, posix_locale.find_first_of(".@"));
  if (tag.empty() || tag == "C" || tag == "POSIX") return std::nullopt;
  for (char& c : tag)
    if (c == '_') c = '-';
  return tag;
}

OsFacts current_os_facts() {
  OsFacts facts;
  struct utsname names {};
  // When uname fails, arch and version stay empty and the other facts are still served.
  if (uname(&names) == 0) {
    facts.arch = names.machine;
    facts.version = names.release;
  }
  // The first of the locale variables that is set decides, as for messages.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    // An empty variable counts as unset, but "C" ends the search: LC_ALL=C with LANG=en_US.UTF-8
    // gives no locale.
    if (v && *v) {
      facts.locale = locale_tag(v);
      break;
    }
  }
  // The browser tests show the phone layout in serve mode.
  const char* hooks = std::getenv("QUELLSTONE_TEST_HOOKS");
  const char* type = std::getenv("QUELLSTONE_TEST_OS_TYPE");
  // Only `type` is replaced; platform and family keep their values.
  if (hooks && std::string(hooks) == "1" && type && *type) facts.type = type;
  return facts;
}

Json OsPlugin::facts_json() const {
  return Json{{"type", facts_.type},
              {"platform", facts_.platform},
              {"family", facts_.family},
              {"arch", facts_.arch},
              {"version", facts_.version},
              {"exeExtension", facts_.exe_extension},
              {"eol", "\n"},
              {"locale", facts_.locale ? Json(*facts_.locale) : Json(nullptr)}};
}

void OsPlugin::handle(std::string_view command, CommandRequest&& request) {
  PluginCall call(command, std::move(request));
  static const std::pair<const char*, const char*> kAnswers[] = {
      {"os_type", "type"}, {"platform", "platform"}, {"family", "family"},       {"arch", "arch"},
      {"version", "version"}, {"exe_extension", "exeExtension"}, {"locale", "locale"}};
  Json facts = facts_json();
  for (const auto& [name, field] : kAnswers)
    if (command == name) return call.resolve(facts[field]);
  call.reject_unknown(id());
}

std::string OsPlugin::page_script() const {
  // Freezing protects the fields, while the property flags keep the global itself from being
  // replaced or deleted.
  return "Object.defineProperty(window, '__QUELL_OS__', {value: Object.freeze(" + js_literal(facts_json()) +
         "), enumerable: false, configurable: false, writable: false});\n";
}

}  // namespace quell::shell::plugins
