/*
 * Runs the session commands against real FTP servers on the local side of the test: a scripted one
 * that logs commands and closes, and vsftpd where it is available. Each test connects through the
 * fixture, then inspects the shared state, the recorded events and the server's log. Timing
 * matters throughout: watchdogs and transfers run on other threads, so tests wait for log entries
 * or events before asserting that something is absent.
 */
#include "upload/session_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <thread>

#include "tests/ftp/ftp_servers.h"
#include "tests/ftp/session_helpers.h"
#include "upload/ftp_session.h"
#include "upload/listing.h"

namespace quell::upload {
namespace {

using namespace std::chrono_literals;
using testing::ftp::eventually;
using testing::ftp::poison;
using testing::ftp::RecordingSink;
using testing::ftp::request_for;
using testing::ftp::ScriptedOptions;
using testing::ftp::ScriptedServer;
using testing::ftp::test_options;
using testing::ftp::TestClock;
using testing::ftp::TestFtpServer;
using testing::ftp::Tls;
using testing::ftp::Vsftpd;

class Session : public ::testing::Test {
 protected:
  void SetUp() override { app->events().add_sink(sink); }
  // The result is ignored because some tests leave the session lock poisoned, and others have no
  // session left.
  void TearDown() override { (void)disconnect_ftp(*state); }

  Outcome<std::string> connect(const TestFtpServer& server, const std::string& mode = "explicit") {
    return connect_ftp(app, *state, request_for(server, mode), options);
  }
  // Copies the shared pointer under the session lock. The copy keeps the session, and so its
  // connection, alive for as long as the caller holds it.
  std::shared_ptr<FtpSession> handle() {
    auto guard = state->session->lock.lock();
    return state->session->handle;
  }
  int logged_out() {
    int n = 0;
    for (const auto& e : sink->events()) n += e == "logged-out null";
    return n;
  }

  shell::AppHandle app = std::make_shared<shell::App>();
  std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
  std::shared_ptr<FtpState> state = FtpState::create();
  FtpOptions options = test_options();
};

TEST_F(Session, ConnectsAndAnswersIsConnected) {
  ScriptedServer server({.tls = Tls::Explicit});
  EXPECT_EQ(*is_connected(*state), false);
  // An ancient mark, so the last check can pass only if connecting stored a new time.
  state->last_activity->store(1);
  auto answer = connect(server);
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(*answer, "Connected successfully");
  EXPECT_EQ(*is_connected(*state), true);
  EXPECT_TRUE(state->connected_flag->load());
  EXPECT_GE(state->last_activity->load(), unix_now() - 5);
}

TEST_F(Session, AFailedOrRefusedConnectLeavesTheStateAsItWas) {
  ScriptedServer server({.tls = Tls::Explicit});
  ASSERT_TRUE(connect(server));
  auto before = handle();
  // A marker no real clock would give: any store by the failed connects below would replace it.
  state->last_activity->store(42);

  auto sftp = connect_ftp(app, *state, request_for(server, "sftp"), options);
  EXPECT_EQ(sftp.error(), "SFTP is not supported on mobile devices. Please use FTPS.");
  auto wrong = request_for(server, "explicit");
  wrong.password = "not-it";
  auto refused = connect_ftp(app, *state, wrong, options);
  EXPECT_EQ(refused.error().rfind("FTP Login failed: ", 0), 0u) << refused.error();

  // The same pointer, so the working session was not replaced by an equal one.
  EXPECT_EQ(handle(), before);
  EXPECT_EQ(state->last_activity->load(), 42u);
  EXPECT_TRUE(state->connected_flag->load());
  EXPECT_EQ(*is_connected(*state), true);
}

TEST_F(Session, KeepAliveMarksActivityWithoutASession) {
  TestClock clock(1234);
  keep_alive(*state, clock.clock());
  EXPECT_EQ(state->last_activity->load(), 1234u);
  EXPECT_EQ(*is_connected(*state), false);
}

TEST_F(Session, DisconnectWithoutASessionSucceeds) {
  EXPECT_TRUE(disconnect_ftp(*state));
  EXPECT_TRUE(disconnect_ftp(*state));
  EXPECT_FALSE(state->connected_flag->load());
}

TEST_F(Session, AnUnusableSessionLockIsReported) {
  ScriptedServer server({.tls = Tls::Explicit});
  ASSERT_TRUE(connect(server));
  // Poisoned only after a successful connect, so the next connect gets through its login and fails
  // at the swap.
  poison(state->session->lock);
  EXPECT_EQ(is_connected(*state).error(), "Failed to lock App state");
  EXPECT_EQ(connect(server).error(), "Failed to lock App state");
  EXPECT_EQ(disconnect_ftp(*state).error(), "Failed to lock App state");
  // The flag is cleared before the lock is taken.
  EXPECT_FALSE(state->connected_flag->load());
}

TEST_F(Session, DisconnectSkipsQuitOnAnUnusableConnectionLock) {
  ScriptedServer server({.tls = Tls::Explicit});
  ASSERT_TRUE(connect(server));
  // Poisons the connection's lock, not the session lock, so the handle can still be taken out and
  // dropped.
  poison(*handle());
  EXPECT_TRUE(disconnect_ftp(*state));
  EXPECT_TRUE(server.wait_for("<closed>"));
  // Checked after the close was seen, when no further command can arrive on that connection.
  EXPECT_FALSE(server.wait_for("QUIT", 200));
}

// A running upload keeps its connection: a new connect answers at once and
// the upload goes on over the old connection, which closes after it.
TEST_F(Session, ConnectDuringATransferLeavesItsConnectionAlone) {
  ScriptedServer first({.tls = Tls::Explicit});
  ScriptedServer second({.tls = Tls::Explicit});
  ASSERT_TRUE(connect(first));
  auto running = handle();
  // Stands in for the upload: it holds the connection lock while the other thread connects.
  auto held = running->lock();
  auto answer = std::async(std::launch::async, [&] { return connect(second); });
  ASSERT_EQ(answer.wait_for(5s), std::future_status::ready) << "connect waited for the transfer";
  ASSERT_TRUE(answer.get());
  EXPECT_NE(handle(), running);
  EXPECT_TRUE(held.connection().make_directory("still-mine"));
  EXPECT_TRUE(std::filesystem::is_directory(first.root() + "/still-mine"));
  EXPECT_FALSE(first.wait_for("<closed>", 100));
  { auto release = std::move(held); }
  // The guard above goes first, as it locks the session itself. This then drops the last owner,
  // which closes the connection.
  running.reset();
  EXPECT_TRUE(first.wait_for("<closed>"));
}

// The watchdog sees the injected clock: exactly 300 idle seconds are not
// idle, 301 are; keep_alive postpones the drop.
TEST_F(Session, WatchdogDropsOnlyAfterMoreThanThreeHundredSeconds) {
  ScriptedServer server({.tls = Tls::Explicit});
  constexpr uint64_t start = 1700000000;
  TestClock clock(start);
  // Must be set before connecting, since connect_ftp uses this clock for the activity mark and
  // hands it to the watchdog.
  options.now = clock.clock();
  ASSERT_TRUE(connect(server));
  EXPECT_EQ(state->last_activity->load(), start);

  clock.set(start + 300);
  // Real time, not clock time: it gives the watchdog the chance to look at the injected clock and
  // wrongly drop the session.
  std::this_thread::sleep_for(2300ms);
  EXPECT_EQ(*is_connected(*state), true);
  keep_alive(*state, clock.clock());
  // The mark now stands at start + 300, so this is exactly 300 idle seconds; without the
  // keep_alive it would be 600. Moving to start + 601 makes it 301 and triggers the drop.
  clock.set(start + 600);
  std::this_thread::sleep_for(1300ms);
  EXPECT_EQ(*is_connected(*state), true);
  EXPECT_EQ(logged_out(), 0);

  clock.set(start + 601);
  ASSERT_TRUE(eventually([&] { return logged_out() == 1; }, 3s));
  EXPECT_EQ(*is_connected(*state), false);
  EXPECT_FALSE(state->connected_flag->load());
  EXPECT_EQ(list_ftp_files(*state, "/", options).error(), "Not connected");
  // Dropped without QUIT.
  EXPECT_TRUE(server.wait_for("<closed>"));
  EXPECT_EQ(server.log_text().find("QUIT"), std::string::npos);
}

struct PeerKind {
  const char* name;
  bool vsftpd;
};

// Lets GoogleTest show the parameter by name in its messages.
void PrintTo(const PeerKind& peer, std::ostream* os) { *os << peer.name; }

class SessionOnEveryPeer : public Session, public ::testing::WithParamInterface<PeerKind> {
 protected:
  void SetUp() override {
    if (GetParam().vsftpd) {
      // Skipping here leaves out the test body, but TearDown still runs; disconnecting without a
      // session is harmless.
      if (auto why = Vsftpd::unavailable()) GTEST_SKIP() << *why;
    }
    Session::SetUp();
  }
  std::unique_ptr<TestFtpServer> start() {
    if (GetParam().vsftpd) return std::make_unique<Vsftpd>(Tls::Explicit);
    return std::make_unique<ScriptedServer>(ScriptedOptions{.tls = Tls::Explicit});
  }
};

// Two connects in a row: the first session is dropped without QUIT, two
// watchdogs run, and an idle session still logs out once.
TEST_P(SessionOnEveryPeer, ReconnectThenIdleLogsOutOnce) {
  auto first = start();
  auto second = start();
  ASSERT_TRUE(connect(*first));
  // A weak pointer, because a shared one would keep the first session alive and the expiry check
  // below could not hold.
  auto first_session = std::weak_ptr<FtpSession>(handle());
  ASSERT_TRUE(connect(*second));
  EXPECT_TRUE(first_session.expired());
  if (auto* scripted = dynamic_cast<ScriptedServer*>(first.get())) {
    EXPECT_TRUE(scripted->wait_for("<closed>"));
  }
  ASSERT_TRUE(list_ftp_files(*state, "/", options));

  // Moves the mark back instead of the clock: 301 seconds is the first value past the limit.
  state->last_activity->store(unix_now() - 301);
  ASSERT_TRUE(eventually([&] { return logged_out() == 1; }, 3s));
  // Leaves the other watchdog time to act; a second event would raise the count to 2.
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(logged_out(), 1);
  EXPECT_EQ(*is_connected(*state), false);
  EXPECT_EQ(list_ftp_files(*state, "/", options).error(), "Not connected");
  EXPECT_EQ(first->log_text().find("QUIT"), std::string::npos);
  EXPECT_EQ(second->log_text().find("QUIT"), std::string::npos);
}

TEST_P(SessionOnEveryPeer, DisconnectWaitsForTheRunningOperation) {
  auto server = start();
  ASSERT_TRUE(connect(*server));
  auto session = handle();
  std::promise<void> holding;
  std::thread transfer([&] {
    auto held = session->lock();
    // Signalled with the lock already held; otherwise disconnect could win the race and send QUIT
    // before the directory command.
    holding.set_value();
    std::this_thread::sleep_for(600ms);
    (void)held.connection().make_directory("last-act");
  });
  holding.get_future().wait();
  auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(disconnect_ftp(*state));
  // Slightly under the 600 ms sleep, which may already have begun when the timer starts.
  EXPECT_GE(std::chrono::steady_clock::now() - started, 550ms);
  transfer.join();
  EXPECT_FALSE(state->connected_flag->load());
  EXPECT_EQ(*is_connected(*state), false);
  // QUIT came after the running operation's command.
  std::string log = server->log_text();
  // Positions in the log stand for order of arrival: a smaller offset means the server got that
  // command earlier.
  auto mkd = log.find("MKD last-act");
  auto quit = log.find("QUIT");
  ASSERT_NE(mkd, std::string::npos) << log;
  ASSERT_NE(quit, std::string::npos) << log;
  EXPECT_LT(mkd, quit);
}

// The generator puts the peer's name, not an index, into each test's name.
INSTANTIATE_TEST_SUITE_P(Peers, SessionOnEveryPeer,
                         ::testing::Values(PeerKind{"Scripted", false}, PeerKind{"Vsftpd", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quell::upload
