/*
 * Keeps JSON objects in memory, each belonging to one file under the application's data folder.
 * `load` checks the path, reads the file into a Store and adds it to the app's resource table; the
 * commands that take a `rid` find it there. Work on the entries goes through load, save, change
 * and read, which hold the store's own lock, and a change writes the file before it answers when
 * autoSave is on. A separate process-wide lock covers loading, so that one path gets one store.
 */
#include "shell/plugins/store_plugin.h"

#include <cerrno>
#include <functional>
#include <mutex>

#include "common/os_error.h"
#include "common/path_names.h"
#include "common/private_dir.h"
#include "shell/plugins/file_io.h"
#include "common/nul_check.h"
#include "shell/plugins/plugin_call.h"
#include "shell/plugins/resources.h"

namespace quell::shell::plugins {
namespace {

class Store : public Resource {
 public:
  Store(std::string name, std::string file, Json defaults, bool auto_save)
      : name_(std::move(name)), file_(std::move(file)), defaults_(std::move(defaults)), auto_save_(auto_save) {}

  const std::string& name() const { return name_; }

  // Reads the file; a missing file gives the defaults.
  Status load() {
    // Held while reading the file, so no change can slip in between the read and the replacement
    // of the entries.
    std::lock_guard lock(mu_);
    int err = 0;
    auto text = read_whole_file(file_, err);
    if (!text) {
      // Only a file that does not exist falls back to the defaults. For another error, such as a
      // denied permission, starting from defaults would let the next save replace data that is
      // still there.
      if (err != ENOENT) return Error{"failed to load store " + name_ + ": " + text.error()};
      entries_ = defaults_;
      return {};
    }
    // The depth is checked before parsing, as the parser's work follows the nesting. Text that is
    // too deep becomes a JSON null, which the object test below refuses; the `false` makes a
    // syntax error a discarded value instead of an exception.
    Json parsed = nested_too_deep(*text) ? Json(nullptr) : Json::parse(*text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
      return Error{"failed to load store " + name_ + ": the file is not a JSON object"};
    // Assigned only after the checks, so a failed `reload` leaves the entries as they were.
    entries_ = std::move(parsed);
    return {};
  }

  Status save() {
    std::lock_guard lock(mu_);
    return save_locked();
  }

  // Runs `change` on the entries and saves when autoSave is on. `change`
  // answers what the command returns.
  Outcome<Json> change(const std::function<Json(Json&)>& change) {
    // Held over both the change and the save, so files are written in the order of the changes.
    // `change` must not call back into this store: the mutex is not recursive.
    std::lock_guard lock(mu_);
    Json answer = change(entries_);
    // A failed save replaces the answer with an error, but the changed entries stay in memory.
    if (auto_save_)
      if (auto st = save_locked(); !st) return Error{st.error()};
    return answer;
  }

  Json read(const std::function<Json(const Json&)>& look) {
    std::lock_guard lock(mu_);
    return look(entries_);
  }

  // Needs no lock, since nothing assigns defaults_ after construction.
  const Json& defaults() const { return defaults_; }

 private:
  // The caller must hold mu_; taking it here would deadlock change() and save().
  Status save_locked() {
    // There is always a slash to find, because load() joins the data folder and the path with one.
    // For "stores/sorter.dat" the folder made here includes "stores".
    std::string folder = file_.substr(0, file_.rfind('/'));
    if (int err = make_private_dirs(folder); err != 0)
      return Error{"failed to save store " + name_ + ": " + os_error_text(err)};
    if (auto st = replace_file(file_, entries_.dump(2)); !st) return Error{"failed to save store " + name_ + ": " + st.error()};
    return {};
  }

  std::string name_;  // the path the page named
  std::string file_;
  Json defaults_;
  bool auto_save_;
  std::mutex mu_;
  Json entries_ = Json::object();
};

// A store path: relative, inside the data folder.
bool valid_store_path(const std::string& path) {
  if (path.empty() || path[0] == '/' || has_nul(path)) return false;
  size_t kept = 0;
  for (std::string_view name : path_names(path)) {
    if (name == "..") return false;
    kept += name.size() + 1;
  }
  // Equal only when no empty or "." name was dropped.
  return kept == path.size() + 1;
}

std::mutex& load_mutex() {
  static std::mutex mu;
  return mu;
}

std::optional<uint32_t> loaded_rid(ResourceTable& table, const std::string& name) {
  for (const auto& [rid, store] : table.all<Store>())
    if (store->name() == name) return rid;
  return std::nullopt;
}

void load(PluginCall& call) {
  std::string path;
  std::optional<json> defaults;
  std::optional<json> auto_save;
  if (!call.string("path", path) || !call.optional_value("options.defaults", defaults) ||
      !call.optional_value("options.autoSave", auto_save))
    return call.reject_args();
  if (!valid_store_path(path)) return call.reject("store path must be a relative path inside the data folder: " + path);
  if (defaults && !defaults->is_object())
    return call.reject("invalid args `options.defaults` for command `load`: expected an object");
  bool saves = auto_save && ((auto_save->is_boolean() && auto_save->get<bool>()) ||
                             (auto_save->is_number() && auto_save->get<double>() > 0));
  auto data_dir = call.app()->paths().app_data_dir();
  if (!data_dir) return call.reject(data_dir.error());

  // Covers everything from the lookup to table.add. Without it two calls could both miss and
  // create two stores that overwrite each other's file.
  std::lock_guard lock(load_mutex());
  ResourceTable& table = resource_table(*call.app());
  // The options of a repeated load are ignored; the store keeps its first defaults and autoSave.
  if (auto rid = loaded_rid(table, path)) return call.resolve(*rid);
  auto store = std::make_shared<Store>(path, *data_dir + "/" + path, defaults ? Json(*defaults) : Json::object(), saves);
  if (auto st = store->load(); !st) return call.reject(st.error());
  // Added only after a successful load, so a refused file leaves no rid behind and can be tried
  // again.
  call.resolve(table.add(store));
}

}  // namespace

Status StorePlugin::init(App& app) {
  resource_table(app);
  return {};
}

void StorePlugin::handle(std::string_view command, CommandRequest&& request) {
  PluginCall call(command, std::move(request));
  if (command == "load") return load(call);
  if (command == "get_store") {
    std::string path;
    if (!call.string("path", path)) return call.reject_args();
    auto rid = loaded_rid(resource_table(*call.app()), path);
    return call.resolve(rid ? Json(*rid) : Json(nullptr));
  }

  // A name in this list needs its own branch below, because whatever is left at the end is treated
  // as `set`. The list is tested before `rid` is read, so an unknown command is reported as such
  // even without a valid rid.
  static const char* const kStoreCommands[] = {"get",   "set",    "has",    "delete", "keys", "values", "entries",
                                               "length", "clear", "reset", "reload", "save"};
  bool known = false;
  for (const char* c : kStoreCommands) known = known || command == c;
  if (!known) return call.reject_unknown(id());

  uint32_t rid = 0;
  if (!call.index("rid", rid)) return call.reject_args();
  auto store = resource_table(*call.app()).get<Store>(rid);
  if (!store) return call.reject("resource id " + std::to_string(rid) + " is invalid");

  if (command == "save") return call.answer(store->save());
  if (command == "reload") return call.answer(store->load());
  if (command == "clear") return call.answer(store->change([](Json& e) { e = Json::object(); return Json(nullptr); }));
  if (command == "reset") {
    Json defaults = store->defaults();
    return call.answer(store->change([&](Json& e) { e = defaults; return Json(nullptr); }));
  }
  if (command == "keys" || command == "values" || command == "entries" || command == "length") {
    std::string what(command);
    return call.resolve(store->read([&](const Json& e) {
      if (what == "length") return Json(e.size());
      Json out = Json::array();
      for (const auto& [k, v] : e.items()) {
        if (what == "keys") out.push_back(k);
        else if (what == "values") out.push_back(v);
        else out.push_back(Json::array({k, v}));
      }
      return out;
    }));
  }

  std::string key;
  if (!call.string("key", key)) return call.reject_args();
  if (command == "get") {
    return call.resolve(store->read([&](const Json& e) {
      auto it = e.find(key);
      // `exists` tells a stored null from an absent key, as both give a null value.
      return Json{{"exists", it != e.end()}, {"value", it != e.end() ? *it : Json(nullptr)}};
    }));
  }
  if (command == "has") return call.resolve(store->read([&](const Json& e) { return Json(e.contains(key)); }));
  if (command == "delete") return call.answer(store->change([&](Json& e) { return Json(e.erase(key) > 0); }));
  Json value;
  if (!call.value("value", value)) return call.reject_args();
  call.answer(store->change([&](Json& e) {
    e[key] = value;
    return Json(nullptr);
  }));
}

}  // namespace quell::shell::plugins
