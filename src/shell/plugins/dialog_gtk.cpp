// GTK dialogs for window mode. They are shown without gtk_dialog_run, so
// the main loop (and every other command) keeps running while one is open.
#include <gtk/gtk.h>

#include <filesystem>

#include "shell/plugins/dialog_plugin.h"

namespace quell::shell::plugins {
namespace {

// Carries one open dialog's state from `show` to its response handler. It is heap-allocated
// because `show` returns while the dialog is still open; the handler that receives the response
// deletes it.
struct Pending {
  DialogRequest request;
  std::function<void(Outcome<Json>)> done;
};

// The window the dialog belongs to: the first visible top-level window.
GtkWindow* parent_window() {
  // The caller owns the list returned here but not the windows in it, so only the list is freed.
  // With no visible top-level window the result is null and the dialog has no parent.
  GList* windows = gtk_window_list_toplevels();
  GtkWindow* parent = nullptr;
  for (GList* w = windows; w && !parent; w = w->next)
    if (gtk_widget_get_visible(GTK_WIDGET(w->data)) && gtk_window_get_window_type(GTK_WINDOW(w->data)) == GTK_WINDOW_TOPLEVEL)
      parent = GTK_WINDOW(w->data);
  g_list_free(windows);
  return parent;
}

GtkMessageType message_type(const std::string& kind) {
  if (kind == "warning") return GTK_MESSAGE_WARNING;
  if (kind == "error") return GTK_MESSAGE_ERROR;
  return GTK_MESSAGE_INFO;
}

// Only ACCEPT counts as yes: the reject button and closing the window both give false. A "message"
// gives its button label whichever way it ended. The answer is built first, and `pending` is
// deleted last because the callback lives inside it.
void message_answered(GtkDialog* dialog, gint response, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  bool accepted = response == GTK_RESPONSE_ACCEPT;
  Json answer = pending->request.command == "message" ? Json(pending->request.accept_label) : Json(accepted);
  gtk_widget_destroy(GTK_WIDGET(dialog));
  pending->done(answer);
  delete pending;
}

void show_message(Pending* pending) {
  const DialogRequest& r = pending->request;
  // The text goes through "%s" so that a percent sign in the page's message, as in "50% done", is
  // not read as a format directive.
  GtkWidget* dialog = gtk_message_dialog_new(parent_window(), GTK_DIALOG_DESTROY_WITH_PARENT, message_type(r.kind),
                                             GTK_BUTTONS_NONE, "%s", r.message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), r.title.c_str());
  if (r.command != "message") gtk_dialog_add_button(GTK_DIALOG(dialog), r.reject_label.c_str(), GTK_RESPONSE_REJECT);
  gtk_dialog_add_button(GTK_DIALOG(dialog), r.accept_label.c_str(), GTK_RESPONSE_ACCEPT);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  g_signal_connect(dialog, "response", G_CALLBACK(message_answered), pending);
  gtk_widget_show_all(dialog);
}

// The answer starts as null and stays null unless the user accepted. With `multiple` it is an
// array even for a single choice: picking /a.jpg gives ["/a.jpg"], not "/a.jpg".
void file_answered(GtkNativeDialog* native, gint response, gpointer data) {
  auto* pending = static_cast<Pending*>(data);
  Json answer = nullptr;
  if (response == GTK_RESPONSE_ACCEPT) {
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
    if (pending->request.multiple) {
      answer = Json::array();
      // Both the list and the strings in it belong to the caller, hence the full free after they
      // are copied into the answer.
      GSList* names = gtk_file_chooser_get_filenames(chooser);
      for (GSList* n = names; n; n = n->next) answer.push_back(static_cast<char*>(n->data));
      g_slist_free_full(names, g_free);
    } else if (gchar* name = gtk_file_chooser_get_filename(chooser)) {
      answer = name;
      g_free(name);
    }
  }
  // A native chooser is a plain object and not a widget, so it is released by dropping the
  // reference taken at creation instead of being destroyed.
  g_object_unref(native);
  pending->done(answer);
  delete pending;
}

void show_file_chooser(Pending* pending) {
  const DialogRequest& r = pending->request;
  GtkFileChooserAction action = r.command == "save"  ? GTK_FILE_CHOOSER_ACTION_SAVE
                                : r.directory        ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                     : GTK_FILE_CHOOSER_ACTION_OPEN;
  GtkFileChooserNative* native = gtk_file_chooser_native_new(r.title.c_str(), parent_window(), action, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
  gtk_file_chooser_set_select_multiple(chooser, r.multiple);
  if (r.command == "save") gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  if (r.default_path) {
    std::error_code ec;
    // The error_code overload keeps a missing or unreadable path from throwing; such a path simply
    // counts as not being a directory.
    if (std::filesystem::is_directory(*r.default_path, ec)) {
      gtk_file_chooser_set_current_folder(chooser, r.default_path->c_str());
    } else if (r.command == "save") {
      // A save target need not exist yet, so it is split: /tmp/x.txt opens the folder /tmp with
      // x.txt typed in as the name. A bare file name leaves the folder alone.
      std::filesystem::path p(*r.default_path);
      if (p.has_parent_path()) gtk_file_chooser_set_current_folder(chooser, p.parent_path().c_str());
      gtk_file_chooser_set_current_name(chooser, p.filename().c_str());
    } else {
      gtk_file_chooser_set_filename(chooser, r.default_path->c_str());
    }
  }
  for (const auto& f : r.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    // Extensions come without a dot: "jpg" becomes the pattern "*.jpg".
    for (const auto& ext : f.extensions) gtk_file_filter_add_pattern(filter, ("*." + ext).c_str());
    gtk_file_chooser_add_filter(chooser, filter);
  }
  g_signal_connect(native, "response", G_CALLBACK(file_answered), pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

class GtkDialogs : public DialogBackend {
 public:
  void show(const DialogRequest& request, std::function<void(Outcome<Json>)> done) override {
    // Unlike gtk_init, this check returns false instead of ending the process when no display
    // opens. It runs before `pending` is allocated, so the failure path has nothing to release.
    if (!gtk_init_check(nullptr, nullptr)) return done(Error{"no display to show the dialog on"});
    auto* pending = new Pending{request, std::move(done)};
    if (request.command == "open" || request.command == "save") show_file_chooser(pending);
    else show_message(pending);
  }
};

}  // namespace

std::unique_ptr<DialogBackend> make_gtk_dialogs() { return std::make_unique<GtkDialogs>(); }

}  // namespace quell::shell::plugins
