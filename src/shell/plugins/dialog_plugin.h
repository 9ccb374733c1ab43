#pragma once
// The "dialog" plug-in: native message, question and file dialogs.
//
// Page calls:
//   "plugin:dialog|message" {message, title?, kind?, okButtonLabel?, buttons?}
//       → the label of the button pressed ("Ok" unless `okButtonLabel`).
//   "plugin:dialog|ask" {message, title?, kind?, yesButtonLabel?, noButtonLabel?}
//       → true for yes, false for no or dismissal.
//   "plugin:dialog|confirm" {message, title?, kind?, okButtonLabel?, cancelButtonLabel?}
//       → true for ok, false for cancel or dismissal.
//   "plugin:dialog|open" {options: {directory?, multiple?, title?, defaultPath?,
//                                   filters?: [{name, extensions: [text…]}]}}
//       → the chosen path, a list of paths with `multiple`, or null.
//   "plugin:dialog|save" {options: {title?, defaultPath?, filters?}} → path or null.
//   `kind` is "info" (default), "warning" or "error"; `title` defaults to
//   "Quellstone".
//
// In window mode the dialogs are GTK's, shown without blocking the main
// loop. In serve mode the page that made the call shows them (a request of
// type "dialog" carrying the request below, answered as the native dialog
// would; paths must be absolute); a page that cannot be asked answers as
// dismissed. When QUELLSTONE_DIALOG_ANSWERS names a file, nothing is shown
// in either mode: the
// file holds a JSON array of answers, and each ask, confirm, open and save
// takes (and removes) the first one (true/false, a path, a list of paths
// or null); with the queue empty they answer as dismissed. Message dialogs
// take no answer. Every dialog, message included, is appended as one JSON
// line {"dialog": command, "args": {...}} to "<file>.shown".
//
// Its page script makes the page's alert show a message dialog and return
// at once, and its confirm ask through "plugin:dialog|confirm" and return
// a promise of the answer.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/json.h"
#include "common/outcome.h"
#include "shell/plugin.h"

namespace quell::shell::plugins {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;
};

// One dialog as the page asked for it, with the defaults filled in.
struct DialogRequest {
  std::string command;  // "message", "ask", "confirm", "open", "save"
  std::string message;
  std::string title;
  std::string kind = "info";
  std::string accept_label;  // ok / yes
  std::string reject_label;  // cancel / no
  bool directory = false;
  bool multiple = false;
  std::optional<std::string> default_path;
  std::vector<FileFilter> filters;
  Json args;  // as sent, for the record of shown dialogs
};

class DialogBackend {
 public:
  virtual ~DialogBackend() = default;
  // Shows the dialog; calls `done` once with the answer. Main thread only.
  virtual void show(const DialogRequest& request, std::function<void(Outcome<Json>)> done) = 0;
  // Whether it answers for the person (scripted tests): then it is asked
  // even where a page could show the dialog.
  virtual bool answers_for_person() const { return false; }
};

// The request a page shows: {type: "dialog", command, message, title, kind,
// acceptLabel, rejectLabel, directory, multiple, defaultPath, filters}.
Json page_dialog_request(const DialogRequest& request);

// The page's answer checked against what the dialog can answer; dismissed
// (nullopt) gives the dialog's dismissed answer.
Outcome<Json> page_dialog_answer(const DialogRequest& request, const std::optional<json>& answer);

// GTK dialogs; fails when there is no display to show them on.
std::unique_ptr<DialogBackend> make_gtk_dialogs();

// Answers from a queue instead of showing anything; with a file, the queue
// and the record of shown dialogs live in files (see above).
class ScriptedDialogs : public DialogBackend {
 public:
  explicit ScriptedDialogs(std::optional<std::string> answers_file = std::nullopt)
      : file_(std::move(answers_file)) {}
  void push(Json answer);
  // The requests seen so far (in-memory mode).
  std::vector<DialogRequest> shown() const;
  void show(const DialogRequest& request, std::function<void(Outcome<Json>)> done) override;
  bool answers_for_person() const override { return true; }

 private:
  Outcome<std::optional<Json>> next_answer();
  void record(const DialogRequest& request);

  std::optional<std::string> file_;
  mutable std::mutex mu_;
  std::deque<Json> queue_;
  std::vector<DialogRequest> shown_;
};

// The scripted file backend when QUELLSTONE_DIALOG_ANSWERS is set, else GTK.
std::unique_ptr<DialogBackend> make_dialog_backend();

class DialogPlugin : public Plugin {
 public:
  explicit DialogPlugin(std::unique_ptr<DialogBackend> backend = make_dialog_backend())
      : backend_(std::move(backend)) {}
  std::string_view id() const override { return "dialog"; }
  void handle(std::string_view command, CommandRequest&& request) override;
  std::string page_script() const override;

 private:
  std::shared_ptr<DialogBackend> backend_;
};

}  // namespace quell::shell::plugins
