#pragma once
// Resources the page holds by number (a loaded store, a folder watch) and
// the core area "resources" whose close command releases one.
//
// Page calls:
//   "plugin:resources|close" {rid: number} → null; an unknown rid rejects
//   with "resource id <rid> is invalid".
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "shell/app.h"
#include "shell/plugin.h"

namespace quell::shell::plugins {

class Resource {
 public:
  virtual ~Resource() = default;
  // Releases what the resource holds (stops a watch); called once, when
  // the page closes it.
  virtual void close() {}
};

// One table per application, kept as managed state. Thread-safe.
class ResourceTable {
 public:
  uint32_t add(std::shared_ptr<Resource> resource);
  // The resource with this id when it is of type T, else null.
  template <class T>
  std::shared_ptr<T> get(uint32_t rid) const {
    std::lock_guard lock(mu_);
    auto it = resources_.find(rid);
    return it == resources_.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
  }
  // Every resource of type T (a store looked up by its path).
  template <class T>
  std::map<uint32_t, std::shared_ptr<T>> all() const {
    std::lock_guard lock(mu_);
    std::map<uint32_t, std::shared_ptr<T>> out;
    for (const auto& [rid, r] : resources_)
      if (auto t = std::dynamic_pointer_cast<T>(r)) out.emplace(rid, t);
    return out;
  }
  // Removes and closes the resource; false when the id is unknown.
  bool close(uint32_t rid);

 private:
  mutable std::mutex mu_;
  uint32_t next_ = 1;
  std::map<uint32_t, std::shared_ptr<Resource>> resources_;
};

// The application's table, created on first use.
ResourceTable& resource_table(App& app);

class ResourcesArea : public Plugin {
 public:
  std::string_view id() const override { return "resources"; }
  void handle(std::string_view command, CommandRequest&& request) override;
};

}  // namespace quell::shell::plugins
