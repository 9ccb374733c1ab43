#pragma once
// The "store" plug-in: key-value files of JSON values in the application
// data folder (the settings live in ".settings.dat").
//
// Page calls ({rid} is the number `load` answers):
//   "plugin:store|load" {path, options?: {autoSave?, defaults?}} → rid.
//     `path` is relative to the data folder and may not leave it. A missing
//     file starts from `defaults`; a file that is not a JSON object rejects
//     the load (and is left untouched). Loading a loaded path gives the
//     same rid. `autoSave` true (or a number above 0) saves after every
//     change.
//   "plugin:store|get_store" {path} → rid of the loaded store, or null.
//   "plugin:store|get" {rid, key} → {exists: bool, value: the JSON value
//     (null when absent)}.
//   "plugin:store|set" {rid, key, value} → null.
//   "plugin:store|has" {rid, key} → bool; "delete" {rid, key} → bool (it was there).
//   "plugin:store|keys", "values", "entries" ([[key, value]…]), "length" {rid}.
//   "plugin:store|clear" {rid} (empties it), "reset" {rid} (back to the
//     defaults), "reload" {rid} (read the file again), "save" {rid} → null.
// Values keep their JSON type and the keys their order. The file is written
// whole to a temporary file beside it, then renamed over it.
#include <memory>
#include <string>

#include "common/json.h"
#include "common/outcome.h"
#include "shell/plugin.h"

namespace quell::shell::plugins {

class StorePlugin : public Plugin {
 public:
  std::string_view id() const override { return "store"; }
  Status init(App& app) override;
  void handle(std::string_view command, CommandRequest&& request) override;
};

}  // namespace quell::shell::plugins
