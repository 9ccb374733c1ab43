/*
 * Keeps the objects a page refers to by number and releases one when the page asks. add() hands
 * out the number, and the close command passes it back to ResourceTable::close.
 */
#include "shell/plugins/resources.h"

#include "shell/plugins/plugin_call.h"

namespace quell::shell::plugins {

uint32_t ResourceTable::add(std::shared_ptr<Resource> resource) {
  std::lock_guard lock(mu_);
  // Numbers start at 1 and count up; closing a resource does not free its number for the next one.
  uint32_t rid = next_++;
  resources_.emplace(rid, std::move(resource));
  return rid;
}

bool ResourceTable::close(uint32_t rid) {
  std::shared_ptr<Resource> resource;
  {
    std::lock_guard lock(mu_);
    auto it = resources_.find(rid);
    if (it == resources_.end()) return false;
    // Taken out of the table under the lock, so of two closes with one id only the first reaches
    // the resource.
    resource = std::move(it->second);
    resources_.erase(it);
  }
  // Outside the lock: closing a watch waits for its thread.
  resource->close();
  return true;
}

ResourceTable& resource_table(App& app) {
  app.state().manage(std::make_shared<ResourceTable>());
  return *app.state().try_get<ResourceTable>();
}

void ResourcesArea::handle(std::string_view command, CommandRequest&& request) {
  if (command != "close") return Plugin::handle(command, std::move(request));
  PluginCall call(command, std::move(request));
  uint32_t rid = 0;
  if (!call.index("rid", rid)) return call.reject_args();
  if (!resource_table(*call.app()).close(rid)) return call.reject("resource id " + std::to_string(rid) + " is invalid");
  call.resolve(nullptr);
}

}  // namespace quell::shell::plugins
