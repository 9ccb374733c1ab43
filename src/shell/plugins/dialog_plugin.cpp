/*
 * Turns a page's dialog command into a checked `DialogRequest`, decides who shows it and settles
 * the call with the answer. `DialogPlugin::handle` asks the page when the application has a page
 * asker and the backend does not answer for the person; otherwise it runs the backend on the main
 * thread. Page answers and scripted answers both pass through `checked_answer`, and page answers
 * must also hold absolute paths. `ScriptedDialogs` takes its answers from memory or from a file,
 * with one mutex guarding the queue and the record of shown dialogs.
 */
#include "shell/plugins/dialog_plugin.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/nul_check.h"
#include "shell/plugins/plugin_call.h"

namespace quell::shell::plugins {
namespace {

constexpr const char* kDefaultTitle = "Quellstone";

bool takes_answer(const std::string& command) { return command != "message"; }

// A queued answer checked against what the dialog can answer.
Outcome<Json> checked_answer(const DialogRequest& request, const Json& answer, std::string_view source = "scripted answer") {
  // The fitting type depends on the command: a boolean for ask and confirm, null or a string for
  // save. Anything that falls through, including any answer to another command, ends in the error
  // below.
  const std::string& c = request.command;
  if (c == "ask" || c == "confirm") {
    if (answer.is_boolean()) return answer;
  } else if (c == "save") {
    if (answer.is_null() || answer.is_string()) return answer;
  } else if (c == "open") {
    // Null fits every open dialog, a single string only one without `multiple`, and an array of
    // strings only one with it. So ["/a"] fails when `multiple` is false, while an empty array
    // passes when it is true.
    if (answer.is_null() || (answer.is_string() && !request.multiple)) return answer;
    bool list = answer.is_array() && request.multiple;
    for (const auto& item : answer) list = list && item.is_string();
    if (list) return answer;
  }
  return Error{"the " + std::string(source) + " " + answer.dump() + " does not fit a " + c + " dialog"};
}

// What a dialog answers when it is dismissed.
Json dismissed(const DialogRequest& request) {
  if (request.command == "message") return request.accept_label;
  if (request.command == "ask" || request.command == "confirm") return false;
  return nullptr;
}

Outcome<Json> read_queue(const std::string& file) {
  std::ifstream in(file);
  // A file that cannot be opened counts as an empty queue, so dialogs answer as dismissed; only
  // content that is not a JSON array is an error.
  if (!in) return Json::array();
  std::stringstream text;
  text << in.rdbuf();
  auto parsed = parse_json(text.str());
  if (!parsed || !parsed->is_array()) return Error{"the dialog answers file " + file + " is not a JSON array"};
  return Json(*parsed);
}

Status write_queue(const std::string& file, const Json& queue) {
  // The new queue goes to a side file that is then renamed over the real one, so a reader never
  // finds a half-written array. The inner block closes the stream before the rename.
  std::string tmp = file + ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    out << queue.dump();
    if (!out) return Error{"cannot write the dialog answers file " + file};
  }
  std::error_code ec;
  std::filesystem::rename(tmp, file, ec);
  if (ec) return Error{"cannot write the dialog answers file " + file};
  return {};
}

// Missing filters are fine and leave `out` empty. On false, `out` may already hold the entries
// before the bad one, so the caller must give up the request.
bool read_filters(PluginCall& call, std::vector<FileFilter>& out) {
  std::optional<json> filters;
  if (!call.optional_value("options.filters", filters)) return false;
  if (!filters) return true;
  if (!filters->is_array()) return false;
  for (const auto& f : *filters) {
    // A missing key defaults to null, which fails the type test: {"name":"Images"} is refused
    // because its extensions are null.
    if (!f.is_object() || !f.value("name", json()).is_string() || !f.value("extensions", json()).is_array()) return false;
    FileFilter filter{f["name"].get<std::string>(), {}};
    for (const auto& e : f["extensions"]) {
      if (!e.is_string()) return false;
      filter.extensions.push_back(e.get<std::string>());
    }
    out.push_back(std::move(filter));
  }
  return true;
}

// Reads the page's arguments into a request; false after rejecting.
bool read_request(PluginCall& call, DialogRequest& r) {
  r.command = call.command();
  std::optional<std::string> title, kind, accept, reject, default_path;
  bool ok = true;
  if (r.command == "message" || r.command == "ask" || r.command == "confirm") {
    const char* accept_key = r.command == "ask" ? "yesButtonLabel" : "okButtonLabel";
    const char* reject_key = r.command == "ask" ? "noButtonLabel" : "cancelButtonLabel";
    // The chain stops at the first argument that fails, so none after it is read.
    ok = call.string("message", r.message) && call.optional_string("title", title) &&
         call.optional_string("kind", kind) && call.optional_string(accept_key, accept) &&
         call.optional_string(reject_key, reject);
    r.accept_label = accept.value_or(r.command == "ask" ? "Yes" : "Ok");
    r.reject_label = reject.value_or(r.command == "ask" ? "No" : "Cancel");
  } else {
    ok = call.boolean_or("options.directory", false, r.directory) &&
         call.boolean_or("options.multiple", false, r.multiple) && call.optional_string("options.title", title) &&
         call.optional_string("options.defaultPath", default_path);
    // This failure has its own text and returns at once, so the general `reject_args` below does
    // not reject the same call a second time.
    if (ok && !read_filters(call, r.filters)) {
      call.reject("invalid args `options.filters` for command `" + call.command() +
                  "`: expected a list of {name, extensions}");
      return false;
    }
    // A save dialog names exactly one file, so both flags are cleared even if the page sent them.
    if (r.command == "save") r.directory = r.multiple = false;
  }
  if (!ok) {
    call.reject_args();
    return false;
  }
  r.title = title.value_or(kDefaultTitle);
  r.kind = kind.value_or("info");
  // An unknown kind is not an error; it falls back to "info".
  if (r.kind != "info" && r.kind != "warning" && r.kind != "error") r.kind = "info";
  // A path with a NUL byte is treated as not given, since C string functions would cut it short at
  // that byte.
  if (default_path && !has_nul(*default_path)) r.default_path = default_path;
  return true;
}

bool absolute_path(const json& value) {
  if (!value.is_string()) return false;
  const std::string& path = value.get_ref<const std::string&>();
  return !path.empty() && path[0] == '/' && !has_nul(path);
}

}  // namespace

// The raw `args` are left out; they serve only the record of shown dialogs. Without a default path
// the key is still present, as null.
Json page_dialog_request(const DialogRequest& r) {
  Json filters = Json::array();
  for (const auto& f : r.filters) filters.push_back(Json{{"name", f.name}, {"extensions", f.extensions}});
  return Json{{"type", "dialog"},
              {"command", r.command},
              {"message", r.message},
              {"title", r.title},
              {"kind", r.kind},
              {"acceptLabel", r.accept_label},
              {"rejectLabel", r.reject_label},
              {"directory", r.directory},
              {"multiple", r.multiple},
              {"defaultPath", r.default_path ? Json(*r.default_path) : Json(nullptr)},
              {"filters", std::move(filters)}};
}

Outcome<Json> page_dialog_answer(const DialogRequest& request, const std::optional<json>& answer) {
  // A page that could not show the dialog answers null: dismissed.
  if (!answer || answer->is_null()) return dismissed(request);
  // A message answers its label whatever the page sent.
  if (!takes_answer(request.command)) return dismissed(request);
  // The page's value is of the other JSON type, so it is converted by way of its text.
  Json value = Json::parse(answer->dump());
  auto checked = checked_answer(request, value, "page's answer");
  if (!checked) return checked;
  bool paths_ok = true;
  // A string that passed the check can only belong to open or save, so it must be a path. Null was
  // handled above and an array holds only strings by now.
  if (value.is_string()) paths_ok = absolute_path(*answer);
  if (value.is_array())
    for (const auto& item : *answer) paths_ok = paths_ok && absolute_path(item);
  if (!paths_ok) return Error{"the page answered a path that is not absolute: " + answer->dump()};
  return checked;
}

void ScriptedDialogs::push(Json answer) {
  std::lock_guard lock(mu_);
  queue_.push_back(std::move(answer));
}

std::vector<DialogRequest> ScriptedDialogs::shown() const {
  std::lock_guard lock(mu_);
  return shown_;
}

// There are three outcomes: an error, an empty optional when nothing is queued, and an optional
// holding the answer. That answer may itself be JSON null, which is a scripted choice and not an
// empty queue.
Outcome<std::optional<Json>> ScriptedDialogs::next_answer() {
  std::lock_guard lock(mu_);
  if (!file_) {
    if (queue_.empty()) return std::optional<Json>();
    Json answer = std::move(queue_.front());
    queue_.pop_front();
    return std::optional<Json>(std::move(answer));
  }
  // A broken answers file is the test's fault: say so instead of guessing.
  auto queue = read_queue(*file_);
  if (!queue) return Error{queue.error()};
  if (queue->empty()) return std::optional<Json>();
  Json answer = (*queue)[0];
  queue->erase(queue->begin());
  // The shortened queue is stored before the answer is handed out; if storing fails, the dialog
  // gets the error instead.
  if (auto st = write_queue(*file_, *queue); !st) return Error{st.error()};
  return std::optional<Json>(std::move(answer));
}

void ScriptedDialogs::record(const DialogRequest& request) {
  std::lock_guard lock(mu_);
  shown_.push_back(request);
  if (file_) {
    std::ofstream out(*file_ + ".shown", std::ios::app);
    out << encode_lossy(Json{{"dialog", request.command}, {"args", request.args}}) << "\n";
  }
}

void ScriptedDialogs::show(const DialogRequest& request, std::function<void(Outcome<Json>)> done) {
  // Recording comes first, so a dialog whose answer turns out missing or unfit still appears in
  // the record. `done` is called before this returns, after the mutex has been released.
  record(request);
  if (!takes_answer(request.command)) return done(dismissed(request));
  auto answer = next_answer();
  if (!answer) return done(Error{answer.error()});
  if (!*answer) return done(dismissed(request));
  done(checked_answer(request, **answer));
}

std::unique_ptr<DialogBackend> make_dialog_backend() {
  const char* file = std::getenv("QUELLSTONE_DIALOG_ANSWERS");
  // An empty variable counts as unset.
  if (file && *file) return std::make_unique<ScriptedDialogs>(std::string(file));
  return make_gtk_dialogs();
}

void DialogPlugin::handle(std::string_view command, CommandRequest&& request) {
  static const char* const kCommands[] = {"message", "ask", "confirm", "open", "save"};
  bool known = false;
  for (const char* c : kCommands) known = known || command == c;
  // The arguments are copied here because the next line moves the request away.
  Json args = request.args ? Json(*request.args) : Json(nullptr);
  PluginCall call(command, std::move(request));
  if (!known) return call.reject_unknown(id());
  DialogRequest dialog;
  dialog.args = std::move(args);
  if (!read_request(call, dialog)) return;
  // The call is shared because std::function needs copyable callbacks, and because it must live
  // until the answer arrives, possibly long after this method returned.
  auto shared = std::make_shared<PluginCall>(std::move(call));
  // The callback holds its own reference, so the backend outlives the plug-in if that is destroyed
  // before the main thread gets to it.
  auto backend = backend_;
  if (PageAsker* page = shared->app()->page_asker(); page && !backend->answers_for_person()) {
    std::string page_id = shared->page();
    // Built in its own statement because the lambda below moves `dialog` out, and the order in
    // which arguments are evaluated is not fixed.
    Json asked = page_dialog_request(dialog);
    return page->ask(page_id, std::move(asked), [shared, dialog = std::move(dialog)](std::optional<json> answer) {
      shared->answer(page_dialog_answer(dialog, answer));
    });
  }
  on_main([backend, shared, dialog = std::move(dialog)] {
    backend->show(dialog, [shared](Outcome<Json> answer) { shared->answer(answer); });
  });
}

std::string DialogPlugin::page_script() const {
  // The wrapping function keeps the helpers out of the page's global names. Calling alert()
  // without an argument sends "" and not "undefined".
  return "(function () {\n" + page_invoke_helper() +
         "  function text(value) { return value === undefined ? '' : String(value); }\n"
         "  // The page's alert does not wait for the user.\n"
         "  window.alert = function (message) {\n"
         "    invoke('plugin:dialog|message', {message: text(message)}).catch(function (e) { console.error(e); });\n"
         "  };\n"
         "  // The page's confirm answers asynchronously: a promise of true or false.\n"
         "  window.confirm = function (message) {\n"
         "    return invoke('plugin:dialog|confirm', {message: text(message)});\n"
         "  };\n"
         "})();\n";
}

}  // namespace quell::shell::plugins
