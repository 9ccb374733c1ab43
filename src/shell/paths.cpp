#include "shell/paths.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace quell::shell {
namespace {

const char* env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

Outcome<std::string> home() {
  if (const char* h = env("HOME")) return std::string(h);
  return Error{"Could not determine the home directory"};
}

// An XDG base folder: the variable when it holds an absolute path, else
// the home folder joined with `fallback`.
Outcome<std::string> xdg(const char* var, const char* fallback) {
  if (const char* v = env(var); v && v[0] == '/') return std::string(v);
  auto h = home();
  if (!h) return h;
  return *h + "/" + fallback;
}

Outcome<std::string> with_identifier(Outcome<std::string> base) {
  if (!base) return base;
  return *base + "/" + kAppIdentifier;
}

}  // namespace

Outcome<std::string> PathService::app_config_dir() const { return with_identifier(xdg("XDG_CONFIG_HOME", ".config")); }
Outcome<std::string> PathService::app_data_dir() const { return with_identifier(xdg("XDG_DATA_HOME", ".local/share")); }
Outcome<std::string> PathService::app_cache_dir() const { return with_identifier(xdg("XDG_CACHE_HOME", ".cache")); }
Outcome<std::string> PathService::home_dir() const { return home(); }

Outcome<std::string> PathService::document_dir() const {
  auto h = home();
  if (!h) return h;
  return *h + "/Documents";
}

Outcome<std::string> PathService::download_dir() const {
  auto h = home();
  if (!h) return h;
  return *h + "/Downloads";
}

Outcome<std::string> PathService::desktop_dir() const {
  auto h = home();
  if (!h) return h;
  return *h + "/Desktop";
}

Outcome<std::string> PathService::resource_dir() const {
  // QUELLSTONE_RESOURCE_DIR lets the tests and an uninstalled build point
  // at the source tree; otherwise resources lie beside the executable, or
  // under the install prefix's share folder.
  if (const char* v = env("QUELLSTONE_RESOURCE_DIR")) return std::string(v);
  std::string exe = executable_dir();
  if (exe.empty()) return Error{"unknown path"};
  std::error_code ec;
  if (std::filesystem::is_directory(exe + "/changelogs", ec)) return exe;
  std::string shared = std::filesystem::path(exe).parent_path().string() + "/share/quellstone";
  if (std::filesystem::is_directory(shared, ec)) return shared;
  return exe;
}

std::string executable_dir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  return exe.parent_path().string();
}

}  // namespace quell::shell
