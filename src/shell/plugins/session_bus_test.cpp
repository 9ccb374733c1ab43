// The window-mode backends against real services on a private session bus
// that the test starts and stops: the secret service (gnome-keyring, with a
// fresh login keyring in the test's home) and a stand-in for the desktop's
// notification service that records what it is sent.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "shell/plugins/notification_plugin.h"
#include "shell/plugins/secure_storage_plugin.h"
#include "tests/support/temp_dir.h"

namespace quell::shell::plugins {
namespace {

// A process the test starts and stops itself: `argv` with `input` on its
// standard input; with `read_line`, `first_line` gets the first line it
// writes to standard output (waiting up to ten seconds). Its standard
// error is dropped: the daemons talk a lot.
struct Child {
  // -1 while no child is running.
  pid_t pid = -1;
  std::string first_line;

  // True means the fork worked, not that the program was found: if execvp fails, the child exits
  // with 127 and first_line stays empty.
  bool start(std::vector<std::string> argv, const std::string& input = "", bool read_line = false) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return false;
    pid = fork();
    if (pid == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      // The child must drop its copy of the write end, or it would never see the end of its own
      // standard input.
      close(in[1]);
      close(out[0]);
      std::vector<char*> args;
      for (auto& a : argv) args.push_back(a.data());
      args.push_back(nullptr);
      execvp(args[0], args.data());
      // _exit skips the exit handlers and the buffered output that the child inherited from the
      // test program.
      _exit(127);
    }
    close(in[0]);
    // With the parent's copy closed, a child that dies ends the read below at once instead of
    // leaving it to the timeout.
    close(out[1]);
    if (!input.empty()) [[maybe_unused]] ssize_t n = write(in[1], input.data(), input.size());
    // Marks the end of the input for the child.
    close(in[1]);
    if (read_line) {
      struct pollfd p = {out[0], POLLIN, 0};
      char c = 0;
      while (poll(&p, 1, 10000) > 0 && read(out[0], &c, 1) == 1 && c != '\n') first_line += c;
    }
    close(out[0]);
    return pid > 0;
  }

  // Does nothing if no child was started or it was already stopped. Otherwise it waits without a
  // limit, so the child must end on SIGTERM.
  void stop() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }
};

// A bus of our own: no activatable services, every peer the test's.
const char* kBusConfig = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=@DIR@</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// Asks the bus daemon whether some peer holds `name`. No connection, or no reply within two
// seconds, counts as no. DBUS_SESSION_BUS_ADDRESS must be set before the first call, because GLib
// connects by it and then shares that connection.
bool name_has_owner(const std::string& name) {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return false;
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", name.c_str()),
                                                G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  g_object_unref(bus);
  if (!reply) return false;
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned;
}

// The notification service stand-in, served from its own thread.
class FakeNotificationService {
 public:
  explicit FakeNotificationService(const std::string& address) {
    thread_ = std::thread([this, address] { serve(address); });
    std::unique_lock lock(mu_);
    // Returns once the thread has finished its setup. serving_ and loop_ are written before
    // started_ is set under the lock, so they can be read without it afterwards.
    ready_.wait(lock, [this] { return started_; });
  }
  ~FakeNotificationService() {
    if (loop_) g_main_loop_quit(loop_);
    // The thread uses this object's members, so it must have ended before they are destroyed.
    thread_.join();
  }
  bool serving() const { return serving_; }
  std::vector<std::pair<std::string, std::string>> received() {
    std::lock_guard lock(mu_);
    return received_;
  }

 private:
  // Called by GDBus on the service thread, with the object passed as user data.
  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                      GVariant* params, GDBusMethodInvocation* invocation, gpointer self_ptr) {
    auto* self = static_cast<FakeNotificationService*>(self_ptr);
    if (g_strcmp0(method, "Notify") != 0) {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod", method);
      return;
    }
    const gchar *app, *icon, *summary, *body;
    guint32 replaces;
    gint32 timeout;
    GVariantIter *actions, *hints;
    // The strings marked & are borrowed from `params`, while the two iterators are allocated and
    // must be freed here. The format has to agree with the argument types in the XML in serve().
    g_variant_get(params, "(&su&s&s&sasa{sv}i)", &app, &replaces, &icon, &summary, &body, &actions, &hints, &timeout);
    g_variant_iter_free(actions);
    g_variant_iter_free(hints);
    {
      std::lock_guard lock(self->mu_);
      // Copies the two strings, and does so before the reply is sent: a client that waits for the
      // reply will find its notice in received().
      self->received_.emplace_back(summary, body);
    }
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", 1u));
  }

  void serve(const std::string& address) {
    GMainContext* context = g_main_context_new();
    // GDBus delivers method calls to the context that is the thread's default when the object is
    // registered. This has to come first, or the calls would go to the global context, which this
    // thread's loop does not run.
    g_main_context_push_thread_default(context);
    // A connection of its own, separate from the shared one that g_bus_get_sync hands out, so the
    // service is a distinct peer on the bus.
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(
        "<node><interface name='org.freedesktop.Notifications'><method name='Notify'>"
        "<arg type='s' direction='in'/><arg type='u' direction='in'/><arg type='s' direction='in'/>"
        "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='as' direction='in'/>"
        "<arg type='a{sv}' direction='in'/><arg type='i' direction='in'/><arg type='u' direction='out'/>"
        "</method></interface></node>",
        nullptr);
    static const GDBusInterfaceVTable vtable = {on_call, nullptr, nullptr, {}};
    if (bus && info) {
      // The object is registered before the name is requested, so a client that can see the name
      // also finds the object.
      g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications", info->interfaces[0], &vtable, this,
                                        nullptr, nullptr);
      GVariant* owned = g_dbus_connection_call_sync(
          bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
          g_variant_new("(su)", "org.freedesktop.Notifications", 4u), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
          5000, nullptr, nullptr);
      serving_ = owned != nullptr;
      if (owned) g_variant_unref(owned);
    }
    loop_ = g_main_loop_new(context, FALSE);
    {
      std::lock_guard lock(mu_);
      // Set even when the connection failed, so the constructor does not wait forever and the test
      // sees serving() as false.
      started_ = true;
    }
    ready_.notify_all();
    g_main_loop_run(loop_);
    g_main_loop_unref(loop_);
    if (info) g_dbus_node_info_unref(info);
    if (bus) {
      g_dbus_connection_close_sync(bus, nullptr, nullptr);
      g_object_unref(bus);
    }
    // Undoes the push above, on the same thread, before the context is released.
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }

  std::thread thread_;
  // Guards started_ and received_.
  std::mutex mu_;
  std::condition_variable ready_;
  bool started_ = false;
  bool serving_ = false;
  GMainLoop* loop_ = nullptr;
  std::vector<std::pair<std::string, std::string>> received_;
};

class SessionBus : public ::testing::Test {
 protected:
  // One bus and one keyring daemon per test program, both in the test's
  // own folders.
  static void SetUpTestSuite() {
    // Static, so the folder with the bus socket and the keyring files outlives this function and
    // lasts through the tests.
    static quell::testing::TempDir dir;
    std::string runtime = dir / "runtime";
    // A runtime directory must be open to its owner only.
    mkdir(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    std::string config = kBusConfig;
    config.replace(config.find("@DIR@"), 5, dir.path());
    std::string config_file = dir.write("bus.conf", config);
    // --print-address=1 writes the address to standard output, where start() picks it up as the
    // first line. --nofork keeps the daemon in the process whose pid is held, so stop() reaches
    // it.
    if (!bus_.start({"dbus-daemon", "--config-file=" + config_file, "--nofork", "--print-address=1"}, "", true)) return;
    address_ = bus_.first_line;
    if (address_.empty()) return;
    // Set before the keyring daemon starts, which inherits it, and before this program's first
    // session bus connection.
    setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    // A new login keyring, unlocked with a made-up password read from stdin.
    keyring_.start({"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets",
                    "--control-directory=" + runtime + "/keyring"},
                   "quell-test");
    // Up to 500 tries with 10 ms between them, so about five seconds plus the time of the calls.
    // Running out is not reported here; the secret service test checks the name itself.
    for (int i = 0; i < 500 && !name_has_owner("org.freedesktop.secrets"); ++i) usleep(10000);
  }
  static void TearDownTestSuite() {
    // The keyring goes first, as it is a client of the bus.
    keyring_.stop();
    bus_.stop();
  }
  // An empty address means the suite setup gave up early, so each test fails here with a clear
  // reason.
  void SetUp() override { ASSERT_FALSE(address_.empty()) << "dbus-daemon could not be started"; }

  static Child bus_, keyring_;
  static std::string address_;
};
Child SessionBus::bus_, SessionBus::keyring_;
std::string SessionBus::address_;

TEST_F(SessionBus, TheSecretServiceKeepsThePassword) {
  ASSERT_TRUE(name_has_owner("org.freedesktop.secrets")) << "the keyring daemon did not start";
  auto store = make_libsecret_store();
  // The space and the quote check that the password comes back exactly as given.
  ASSERT_TRUE(store->save("ftp:jo@ftp.example", "pa ss\"word").ok());
  ASSERT_TRUE(store->save("ftp:al@ftp.example", "other").ok());
  auto read = store->read("ftp:jo@ftp.example");
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(*read, std::optional<std::string>("pa ss\"word"));
  ASSERT_TRUE(store->save("ftp:jo@ftp.example", "changed").ok());
  EXPECT_EQ(*store->read("ftp:jo@ftp.example"), std::optional<std::string>("changed"));
  ASSERT_TRUE(store->remove("ftp:jo@ftp.example").ok());
  // A removed secret reads as a success without a value, not as an error.
  EXPECT_EQ(*store->read("ftp:jo@ftp.example"), std::nullopt);
  EXPECT_EQ(*store->read("ftp:al@ftp.example"), std::optional<std::string>("other"));
}

TEST_F(SessionBus, NotificationsReachTheDesktopService) {
  FakeNotificationService service(address_);
  // Without the service on the bus, the notification below would have no receiver.
  ASSERT_TRUE(service.serving());
  auto desktop = make_desktop_notifications();
  EXPECT_EQ(desktop->permission(), "granted");
  ASSERT_TRUE(desktop->show(Notice{"New booking", "12 Oak St at 9:00", ""}).ok());
  EXPECT_EQ(service.received(), (std::vector<std::pair<std::string, std::string>>{{"New booking", "12 Oak St at 9:00"}}));
}

}  // namespace
}  // namespace quell::shell::plugins
