/*
 * Creates the native plug-ins and the core areas, each as a list of owned shell::Plugin objects in
 * a fixed order. make_builder moves the plug-ins one by one into the application builder, so their
 * order here becomes the registration order that the start-up test checks. Both functions build
 * new objects on each call and share no state.
 */
#include "lib/plugins.h"

#include "settings/version.h"
#include "shell/paths.h"
#include "shell/plugins/app_area.h"
#include "shell/plugins/auth_session_plugin.h"
#include "shell/plugins/dialog_plugin.h"
#include "shell/plugins/fs_plugin.h"
#include "shell/plugins/notification_plugin.h"
#include "shell/plugins/opener_plugin.h"
#include "shell/plugins/os_plugin.h"
#include "shell/plugins/path_area.h"
#include "shell/plugins/resources.h"
#include "shell/plugins/secure_storage_plugin.h"
#include "shell/plugins/shell_plugin.h"
#include "shell/plugins/store_plugin.h"

namespace quell::lib {

using namespace shell::plugins;

std::vector<std::unique_ptr<shell::Plugin>> make_plugins() {
  std::vector<std::unique_ptr<shell::Plugin>> plugins;
  plugins.push_back(std::make_unique<AuthSessionPlugin>());
  plugins.push_back(std::make_unique<OsPlugin>());
  plugins.push_back(std::make_unique<ShellPlugin>());
  plugins.push_back(std::make_unique<DialogPlugin>());
  plugins.push_back(std::make_unique<OpenerPlugin>());
  plugins.push_back(std::make_unique<StorePlugin>());
  plugins.push_back(std::make_unique<FsPlugin>());
  plugins.push_back(std::make_unique<NotificationPlugin>());
  plugins.push_back(std::make_unique<SecureStoragePlugin>());
  return plugins;
}

// Positions matter to callers: the version test takes the "app" area as areas[0].
std::vector<std::unique_ptr<shell::Plugin>> make_core_areas() {
  std::vector<std::unique_ptr<shell::Plugin>> areas;
  areas.push_back(std::make_unique<AppArea>(
      AppIdentity{"Quellstone", shell::kAppIdentifier, std::string(settings::kAppVersion)}));
  areas.push_back(std::make_unique<PathArea>());
  areas.push_back(std::make_unique<ResourcesArea>());
  return areas;
}

}  // namespace quell::lib
