/*
 * Runs the remote operations against live FTP servers, a scripted one and vsftpd where it is
 * available, and checks the answer text, the commands sent and the files left on disk. The usual
 * pattern is to fill the server's root, connect, note the length of the command log, run one
 * operation and compare what was logged since. The fixture supplies the shared state and options,
 * so calls within one test build on each other's effects. The last test also breaks the locks on
 * purpose, in an order that matters.
 */
#include "upload/remote_operations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <set>

#include "tests/ftp/transfer_fixture.h"

namespace quell::upload {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ftp::commands_since;
using testing::ftp::poison;
using testing::ftp::ScriptedOptions;
using testing::ftp::ScriptedServer;
using testing::ftp::TestFtpServer;
using testing::ftp::Tls;
using testing::ftp::Vsftpd;
using testing::ftp::write_at;

using RemoteOperations = testing::ftp::TransferTest;

TEST_F(RemoteOperations, MakeDirectorySplitsAtTheLastSlash) {
  ScriptedServer server;
  // This folder must exist so that the CWD of the trailing slash case succeeds and the empty name
  // reaches MKD.
  fs::create_directories(server.root() + "/Listings/New");
  connect(server);
  struct Case {
    const char* path;
    std::vector<std::string> commands;
    const char* answer;  // or the start of the failure
    bool ok;
  };
  // The order counts: "/Listings/Other" is created by the second case and refused by the fourth
  // because it then exists. A refused CWD, as for "/Missing/x", must leave MKD unsent.
  const Case cases[] = {
      {"NewFolder", {"CWD /", "MKD NewFolder"}, "Directory created", true},
      {"/Listings/Other", {"CWD /Listings", "MKD Other"}, "Directory created", true},
      {"/Listings/New/", {"CWD /Listings/New", "MKD "}, "FTP Mkdir failed: Invalid response: 501 ", false},
      {"/Listings/Other", {"CWD /Listings", "MKD Other"}, "FTP Mkdir failed: Invalid response: 550 ", false},
      {"/Missing/x", {"CWD /Missing"}, "Server rejected parent directory: Invalid response: 550 ", false},
  };
  for (const Case& c : cases) {
    size_t from = server.commands().size();
    // A low marker that a success replaces with the current time, so a value still at 1 shows that
    // nothing was stored.
    state->last_activity->store(1);
    auto answer = ftp_make_directory(*state, c.path, options.ftp);
    EXPECT_EQ(commands_since(server, from), c.commands) << c.path;
    ASSERT_EQ(answer.ok(), c.ok) << c.path;
    std::string text = answer ? *answer : answer.error();
    // rfind at position 0 is a prefix test: the reply code is fixed, while the server's wording
    // after it may vary.
    EXPECT_EQ(text.rfind(c.answer, 0), 0u) << c.path << ": " << text;
    // Only a success is activity.
    EXPECT_EQ(state->last_activity->load() > 1, c.ok) << c.path;
  }
  EXPECT_TRUE(fs::is_directory(server.root() + "/NewFolder"));
  EXPECT_TRUE(fs::is_directory(server.root() + "/Listings/Other"));
}

TEST_F(RemoteOperations, RenameSendsBothPathsUnchanged) {
  ScriptedServer server;
  write_at(server.root() + "/a/x.jpg", "x");
  fs::create_directories(server.root() + "/b");
  connect(server);
  size_t from = server.commands().size();

  auto moved = ftp_rename(*state, "/a/x.jpg", "/b/x.jpg", options.ftp);
  ASSERT_TRUE(moved) << moved.error();
  EXPECT_EQ(*moved, "Renamed /a/x.jpg to /b/x.jpg");
  EXPECT_EQ(commands_since(server, from), (std::vector<std::string>{"RNFR /a/x.jpg", "RNTO /b/x.jpg"}));
  EXPECT_TRUE(fs::exists(server.root() + "/b/x.jpg"));

  // The first rename took the source away, so RNFR is refused and RNTO must not follow.
  from = server.commands().size();
  auto refused = ftp_rename(*state, "/a/x.jpg", "/c/x.jpg", options.ftp);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().rfind("FTP Rename failed: Invalid response: 550 ", 0), 0u) << refused.error();
  EXPECT_EQ(commands_since(server, from), (std::vector<std::string>{"RNFR /a/x.jpg"}));
}

TEST_F(RemoteOperations, DeleteAFile) {
  // Explicit TLS makes the connection secure, which turns the prefix of the refusals below into
  // "FTPS ".
  ScriptedServer server({.tls = Tls::Explicit});
  write_at(server.root() + "/a/x.jpg", "x");
  write_at(server.root() + "/a/y.jpg", "y");
  connect(server, "explicit");
  size_t from = server.commands().size();

  auto deleted = ftp_delete(*state, "/a/x.jpg", false, options.ftp);
  ASSERT_TRUE(deleted) << deleted.error();
  EXPECT_EQ(*deleted, "Item deleted");
  EXPECT_EQ(commands_since(server, from), (std::vector<std::string>{"CWD /a", "DELE x.jpg"}));
  EXPECT_FALSE(fs::exists(server.root() + "/a/x.jpg"));

  struct Case {
    const char* path;
    bool is_dir;
    const char* error;
  };
  // The first case relies on the deletion above having removed x.jpg. The other two carry no "FTPS
  // " because the parent and folder refusals are worded without the connection kind.
  for (auto c : {Case{"/a/x.jpg", false, "FTPS Remove File failed: Invalid response: 550 "},
                 Case{"/gone/x.jpg", false, "Server rejected path: Invalid response: 550 "},
                 // A file named as a folder: its RMD is refused and it stays.
                 Case{"/a/y.jpg", true, "Failed to delete dir /a/y.jpg: Invalid response: 550 "}}) {
    auto refused = ftp_delete(*state, c.path, c.is_dir, options.ftp);
    ASSERT_FALSE(refused) << c.path;
    EXPECT_EQ(refused.error().rfind(c.error, 0), 0u) << refused.error();
  }
  EXPECT_TRUE(fs::exists(server.root() + "/a/y.jpg"));
}

// Depth first: every file by its full path, every folder after what it
// held, the folder itself last; a link is deleted, not what it points to.
TEST_F(RemoteOperations, DeleteAFolderTree) {
  ScriptedServer server;
  write_at(server.root() + "/D/a.jpg", "a");
  write_at(server.root() + "/D/Sub/b.jpg", "b");
  write_at(server.root() + "/D/Sub/Deeper/c.jpg", "c");
  // An empty folder has nothing to walk and must still get its own RMD.
  fs::create_directories(server.root() + "/D/Empty");
  write_at(server.root() + "/outside.jpg", "kept");
  // The target is relative to /D, so the link points at /outside.jpg, which has to survive.
  fs::create_symlink("../outside.jpg", server.root() + "/D/latest");
  connect(server);
  size_t from = server.commands().size();

  auto deleted = ftp_delete(*state, "/D", true, options.ftp);
  ASSERT_TRUE(deleted) << deleted.error();
  EXPECT_EQ(*deleted, "Item deleted");
  EXPECT_FALSE(fs::exists(server.root() + "/D"));
  EXPECT_EQ(testing::read_file(server.root() + "/outside.jpg"), "kept");

  auto sent = commands_since(server, from);
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back(), "RMD /D");
  std::vector<std::string> removed;
  for (const std::string& line : sent) {
    // Dropping the verb leaves bare paths, so files and folders can be compared in one sequence.
    if (line.rfind("DELE ", 0) == 0 || line.rfind("RMD ", 0) == 0) removed.push_back(line.substr(line.find(' ') + 1));
  }
  // The order among siblings follows the server's listing, so the paths are compared as a set and
  // the order is checked separately below.
  EXPECT_EQ(std::set<std::string>(removed.begin(), removed.end()),
            (std::set<std::string>{"/D/a.jpg", "/D/Sub/b.jpg", "/D/Sub/Deeper/c.jpg", "/D/latest", "/D/Empty",
                                   "/D/Sub/Deeper", "/D/Sub", "/D"}));
  // Nothing is removed after the folder that held it.
  for (size_t i = 0; i < removed.size(); ++i) {
    // With "/D/Sub" removed earlier, a later "/D/Sub/b.jpg" would match at 0 and fail. The added
    // slash keeps a sibling such as "/D/Sub2" from counting as a child.
    for (size_t j = 0; j < i; ++j) EXPECT_NE(removed[i].rfind(removed[j] + "/", 0), 0u) << removed[i];
  }
}

TEST_F(RemoteOperations, AFolderTheServerWillNotEnterGetsItsRmdAtOnce) {
  // With CWD refused there is no listing and no DELE; the folder still holds a.jpg, so its RMD
  // fails and that refusal is the answer.
  ScriptedServer server({.refuse = {"CWD"}});
  write_at(server.root() + "/D/a.jpg", "a");
  connect(server);
  size_t from = server.commands().size();
  auto refused = ftp_delete(*state, "/D", true, options.ftp);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().rfind("Failed to delete dir /D: Invalid response: 550 ", 0), 0u) << refused.error();
  EXPECT_EQ(commands_since(server, from), (std::vector<std::string>{"CWD /D", "RMD /D"}));
}

TEST_F(RemoteOperations, OnVsftpdOverTls) {
  if (auto why = Vsftpd::unavailable()) GTEST_SKIP() << *why;
  Vsftpd server(Tls::Explicit);
  // Paths sent to the server start with the remote root, while checks on disk use server.root().
  std::string root = server.remote_root();
  write_at(server.root() + "/D/Sub/b.jpg", "b", server.root());
  write_at(server.root() + "/D/a.jpg", "a", server.root());
  write_at(server.root() + "/kept.jpg", "kept", server.root());
  fs::create_symlink("../kept.jpg", server.root() + "/D/link");
  connect(server, "explicit");

  EXPECT_EQ(*ftp_make_directory(*state, root + "/New", options.ftp), "Directory created");
  EXPECT_EQ(*ftp_rename(*state, root + "/New", root + "/Renamed", options.ftp),
            "Renamed " + root + "/New to " + root + "/Renamed");
  EXPECT_TRUE(fs::is_directory(server.root() + "/Renamed"));
  auto deleted = ftp_delete(*state, root + "/D", true, options.ftp);
  ASSERT_TRUE(deleted) << deleted.error();
  EXPECT_FALSE(fs::exists(server.root() + "/D"));
  EXPECT_TRUE(fs::exists(server.root() + "/kept.jpg"));
  // The folder exists since the rename above, so MKD is refused.
  auto refused = ftp_make_directory(*state, root + "/Renamed", options.ftp);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().rfind("FTPS Mkdir failed: Invalid response: 550 ", 0), 0u) << refused.error();
}

// The remote operations wait for a running transfer, and report the
// session's and the connection's state.
TEST_F(RemoteOperations, WaitForTheConnectionAndReportItsState) {
  using Op = std::function<Outcome<std::string>()>;
  // Each operation needs the one before it: "/made" is created, moved to "/moved" and then
  // deleted. The lambdas read the state when called, so one list serves the unconnected, connected
  // and poisoned phases.
  const std::vector<std::pair<const char*, Op>> ops = {
      {"mkdir", [&] { return ftp_make_directory(*state, "/made", options.ftp); }},
      {"rename", [&] { return ftp_rename(*state, "/made", "/moved", options.ftp); }},
      {"delete", [&] { return ftp_delete(*state, "/moved", true, options.ftp); }},
  };
  for (const auto& [name, op] : ops) EXPECT_EQ(op().error(), "Not connected") << name;

  ScriptedServer server;
  connect(server);
  for (const auto& [name, op] : ops) {
    // Holding the connection lock here plays the part of a running transfer.
    auto held = handle()->lock();
    auto answer = std::async(std::launch::async, op);
    // A timeout shows the operation is still waiting. The lock must then be released before get(),
    // which would otherwise wait forever for an operation that can't proceed.
    EXPECT_EQ(answer.wait_for(200ms), std::future_status::timeout) << name;
    { auto release = std::move(held); }
    auto done = answer.get();
    EXPECT_TRUE(done) << name << ": " << done.error();
  }

  // A poisoned connection lock fails inside the job, hence "Thread error". The session lock is
  // poisoned afterwards because borrowing the session comes first, and its failure would hide this
  // one.
  poison(*handle());
  for (const auto& [name, op] : ops) {
    auto failed = op();
    ASSERT_FALSE(failed) << name;
    EXPECT_EQ(failed.error().rfind("Thread error: task panicked with message ", 0), 0u) << failed.error();
  }
  poison(state->session->lock);
  for (const auto& [name, op] : ops) EXPECT_EQ(op().error(), "Failed to lock App state") << name;
}

}  // namespace
}  // namespace quell::upload
