// The GTK dialogs of window mode on a private X server (Xvfb) that the test
// starts and stops; the test presses the dialogs' buttons itself.
#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "shell/main_thread.h"
#include "shell/plugins/dialog_plugin.h"
#include "tests/support/recording_resolver.h"
#include "tests/support/temp_dir.h"

namespace quell::shell::plugins {
namespace {

// The X server and the GTK connection are shared by the whole suite, while the plug-in and the
// resolver are new for each test.
class GtkDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    int fds[2];
    if (pipe(fds) != 0) return;
    server_ = fork();
    // The child becomes the X server. With -displayfd the server picks a free display number
    // itself and writes it, followed by a newline, to the pipe's write end.
    if (server_ == 0) {
      close(fds[0]);
      std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", nullptr);
      // Reached only if the exec failed. _exit leaves at once, without running the exit handlers
      // and buffers inherited from the test process.
      _exit(127);
    }
    // The parent must drop its own write end: otherwise a server that died without writing would
    // never produce end-of-file, and the read loop would wait for its timeout.
    close(fds[1]);
    std::string display;
    struct pollfd p = {fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') display += c;
    close(fds[0]);
    if (display.empty()) return;
    // The number read from the pipe, such as "42", becomes ":42". The environment has to be set
    // before GTK is initialised below, because that is when it is read.
    setenv("DISPLAY", (":" + display).c_str(), 1);
    // No settings daemon and no accessibility bus on this private display.
    setenv("GSETTINGS_BACKEND", "memory", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    ready_ = gtk_init_check(nullptr, nullptr);
  }

  static void TearDownTestSuite() {
    // The connection is closed before the server is stopped, since losing the server under an open
    // connection would make GDK end the test process.
    if (ready_) gdk_display_close(gdk_display_get_default());
    if (server_ > 0) {
      kill(server_, SIGTERM);
      // Reaps the child so that no zombie process remains.
      waitpid(server_, nullptr, 0);
    }
  }

  // A fatal failure in SetUp makes the test body be skipped, so no test touches GTK without a
  // display.
  void SetUp() override { ASSERT_TRUE(ready_) << "no X server for the GTK dialogs"; }

  // Sends the command and waits until a top-level window of `type` shows.
  GtkWidget* open(const std::string& command, const std::string& args, GType type) {
    // A new resolver for each command keeps an earlier answer from satisfying the wait in
    // `answer`.
    resolver_ = std::make_shared<quell::testing::RecordingResolver>();
    plugin_.handle(command, quell::testing::make_request(command, args, resolver_));
    GtkWidget* found = nullptr;
    pump_main_until([&] {
      GList* windows = gtk_window_list_toplevels();
      for (GList* w = windows; w; w = w->next)
        if (G_TYPE_CHECK_INSTANCE_TYPE(w->data, type) && gtk_widget_get_visible(GTK_WIDGET(w->data))) found = GTK_WIDGET(w->data);
      g_list_free(windows);
      return found != nullptr;
    });
    return found;
  }

  // Presses `response` and gives the answer's JSON text.
  std::string answer(GtkWidget* dialog, int response) {
    // The response handler destroys the dialog, so the widget pointer must not be used after this;
    // labels and titles are read beforehand.
    gtk_dialog_response(GTK_DIALOG(dialog), response);
    EXPECT_TRUE(pump_main_until([&] { return resolver_->answered(); }));
    return resolver_->text();
  }

  // The label of the button that gives `response`, or "" without one.
  static std::string label_of(GtkWidget* dialog, int response) {
    GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), response);
    return button ? gtk_button_get_label(GTK_BUTTON(button)) : "";
  }

  static pid_t server_;
  static bool ready_;
  // The GTK backend is passed in explicitly, so the environment variable that selects scripted
  // answers has no influence here.
  DialogPlugin plugin_{make_gtk_dialogs()};
  std::shared_ptr<quell::testing::RecordingResolver> resolver_;
};
pid_t GtkDialogTest::server_ = 0;
bool GtkDialogTest::ready_ = false;

TEST_F(GtkDialogTest, AMessageShowsItsTextKindAndButton) {
  GtkWidget* dialog = open("message", R"({"message":"Folders created.","title":"Done","kind":"warning","okButtonLabel":"Great"})",
                           GTK_TYPE_MESSAGE_DIALOG);
  ASSERT_NE(dialog, nullptr);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Done");
  GtkMessageType type;
  gchar* text = nullptr;
  // g_object_get hands out a copy of the string, which is why it is freed below.
  g_object_get(dialog, "message-type", &type, "text", &text, nullptr);
  EXPECT_EQ(type, GTK_MESSAGE_WARNING);
  EXPECT_STREQ(text, "Folders created.");
  g_free(text);
  EXPECT_EQ(label_of(dialog, GTK_RESPONSE_ACCEPT), "Great");
  // A message dialog is built without a reject button, so the lookup finds no widget and gives "".
  EXPECT_EQ(label_of(dialog, GTK_RESPONSE_REJECT), "");
  EXPECT_EQ(answer(dialog, GTK_RESPONSE_ACCEPT), "\"Great\"");
}

TEST_F(GtkDialogTest, AQuestionAnswersWhichButtonWasPressed) {
  const std::string args = R"({"message":"Delete 3 stacks?","kind":"warning","yesButtonLabel":"Delete","noButtonLabel":"Keep"})";
  GtkWidget* dialog = open("ask", args, GTK_TYPE_MESSAGE_DIALOG);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(label_of(dialog, GTK_RESPONSE_ACCEPT), "Delete");
  EXPECT_EQ(label_of(dialog, GTK_RESPONSE_REJECT), "Keep");
  EXPECT_EQ(answer(dialog, GTK_RESPONSE_REJECT), "false");
  // The first dialog is gone once answered, so the other button needs a newly opened one with the
  // same arguments.
  dialog = open("ask", args, GTK_TYPE_MESSAGE_DIALOG);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(answer(dialog, GTK_RESPONSE_ACCEPT), "true");
  // Closing the window counts as no.
  dialog = open("confirm", R"({"message":"Sure?"})", GTK_TYPE_MESSAGE_DIALOG);
  ASSERT_NE(dialog, nullptr);
  // GTK emits this response when the user closes the window; as it is not ACCEPT, the handler
  // turns it into false.
  EXPECT_EQ(answer(dialog, GTK_RESPONSE_DELETE_EVENT), "false");
}

TEST_F(GtkDialogTest, TheFolderPickerAnswersNullWhenCancelled) {
  quell::testing::TempDir dir;
  // The path is dumped through Json so that it arrives quoted and escaped inside the hand-built
  // argument text.
  GtkWidget* dialog = open("open", "{\"options\":{\"directory\":true,\"title\":\"Choose output\",\"defaultPath\":" +
                                       Json(dir.path()).dump() + "}}",
                           GTK_TYPE_FILE_CHOOSER_DIALOG);
  ASSERT_NE(dialog, nullptr);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Choose output");
  EXPECT_EQ(gtk_file_chooser_get_action(GTK_FILE_CHOOSER(dialog)), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER);
  // Any response other than ACCEPT leaves the file answer at its initial null.
  EXPECT_EQ(answer(dialog, GTK_RESPONSE_CANCEL), "null");
}

}  // namespace
}  // namespace quell::shell::plugins
