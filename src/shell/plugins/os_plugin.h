#pragma once
// The "os" plug-in: facts about the operating system.
//
// The page reads them synchronously from the global its page script sets:
//   window.__QUELL_OS__ = {type: "linux", platform: "linux", family: "unix",
//                          arch, version, exeExtension: "", eol: "\n", locale}
// (frozen; `locale` is a BCP 47 tag or null). A bridge that finds no such
// global throws, as the page's platform check expects.
//
// Page calls (no arguments), answering the same values:
//   "plugin:os|os_type", "|platform", "|family", "|arch", "|version",
//   "|exe_extension", "|locale".
#include <optional>
#include <string>

#include "common/json.h"
#include "shell/plugin.h"

namespace quell::shell::plugins {

struct OsFacts {
  std::string type = "linux";
  std::string platform = "linux";
  std::string family = "unix";
  std::string arch;     // the machine, "x86_64" or "aarch64"
  std::string version;  // the kernel release
  std::string exe_extension;
  std::optional<std::string> locale;
};

// This machine's facts (uname and the locale variables).
OsFacts current_os_facts();

// "en_US.UTF-8" → "en-US"; nullopt for "", "C" and "POSIX".
std::optional<std::string> locale_tag(const std::string& posix_locale);

class OsPlugin : public Plugin {
 public:
  explicit OsPlugin(OsFacts facts = current_os_facts()) : facts_(std::move(facts)) {}
  std::string_view id() const override { return "os"; }
  void handle(std::string_view command, CommandRequest&& request) override;
  std::string page_script() const override;

 private:
  Json facts_json() const;
  OsFacts facts_;
};

}  // namespace quell::shell::plugins
