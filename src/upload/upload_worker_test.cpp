/*
 * Runs whole uploads through upload_file_ftp against FTP servers on the local machine and compares
 * four traces of each scenario as needed: the commands the server received, the bytes it ended up
 * with, the log and progress events, and the waits the worker asked for. A test normally connects
 * the fixture's state to a server, writes local files and then uploads, either blocking or on a
 * second thread when it has to cancel or compete while the copy runs. Faults come from the
 * server's options, such as a dropped STOR or a refused command. Commands and events pile up
 * during a test, so later steps compare only what was added after a remembered count.
 */
#include "upload/upload_worker.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <future>

#include "tests/ftp/transfer_fixture.h"
#include "upload/download_worker.h"
#include "upload/transfer_control.h"

namespace quell::upload {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::read_file;
using testing::ftp::commands_since;
using testing::ftp::eventually;
using testing::ftp::LogLine;
using testing::ftp::numbered_bytes;
using testing::ftp::poison;
using testing::ftp::ScriptedOptions;
using testing::ftp::ScriptedServer;
using testing::ftp::TestFtpServer;
using testing::ftp::Tls;
using testing::ftp::Vsftpd;
using testing::ftp::write_at;

// Builds requests and runs them on the fixture's shared states, so that uploads started from
// several threads compete for the same session, limit cell, cancel flag and counter, as they do in
// the program.
class Upload : public testing::ftp::TransferTest {
 protected:
  UploadRequest request(const TestFtpServer& server, const std::string& local_path, const std::string& remote,
                        bool is_directory, const std::string& action = "overwrite", const std::string& mode = "plain") {
    // The values fill UploadRequest by position, so a change in the order of its fields must be
    // followed here. The host, login and mode serve the worker's reconnects; the first connection
    // is the one the test made with connect(). The last 0 is the speed limit.
    return {local_path,    remote,        is_directory,      action, "127.0.0.1",
            server.port(), server.user(), server.password(), mode,   0};
  }
  Status upload(const UploadRequest& r) { return upload_file_ftp(app, *state, *upload_state, r, options); }
  // The request is copied into the task, but the fixture is reached through `this`. A future from
  // std::async waits in its destructor, so a test that returns early on a failed assertion still
  // lets the upload end before the fixture goes away.
  std::future<Status> upload_async(const UploadRequest& r) {
    return std::async(std::launch::async, [this, r] { return upload(r); });
  }
  // The commands after the login.
  static std::vector<std::string> after_login(const ScriptedServer& server) {
    auto all = server.commands();
    auto type = std::find(all.begin(), all.end(), "TYPE I");
    return type == all.end() ? all : std::vector<std::string>(type + 1, all.end());
  }
  static bool sent(const ScriptedServer& server, const std::string& line) {
    auto all = server.commands();
    return std::find(all.begin(), all.end(), line) != all.end();
  }
  bool progressed() const { return !progress().empty(); }
};

// The command order of a folder batch: the base folder first, every
// folder before what lies in it, each file stored in its folder, with a
// CWD only when the last one entered another (with "overwrite" no size
// probe: the offset is 0 whatever it says).
TEST_F(Upload, AFolderBatchCreatesFoldersFirstAndStoresEveryFile) {
  ScriptedServer server;
  fs::create_directories(server.root() + "/x");
  std::string a = numbered_bytes(100, 1), b = numbered_bytes(200000, 2), c = numbered_bytes(3000, 3);
  local.write("Shoot/a.jpg", a);
  local.write("Shoot/Main/b.jpg", b);
  local.write("Shoot/Main/Deep/c.jpg", c);
  fs::create_directories(local / "Shoot/Extras");
  connect(server);
  // An old time, so that the mark left by the upload can be told from it at the end.
  state->last_activity->store(1);

  Status done = upload(request(server, local / "Shoot", "/x/", true));
  ASSERT_TRUE(done) << done.error();
  // Items are sorted by path length. Below Shoot the lengths are Main 4, a.jpg 5, Extras 6,
  // Main/Deep 9, Main/b.jpg 10 and Main/Deep/c.jpg 15, and a folder is shorter than anything
  // inside it, so its MKD comes first. Folder items send their CWD each time; a.jpg and b.jpg need
  // none, because the MKD just before them was sent from their own folder.
  EXPECT_EQ(after_login(server), (std::vector<std::string>{
                                     "CWD /x/",
                                     "MKD Shoot",
                                     "CWD /x/Shoot",
                                     "MKD Main",
                                     "PASV",
                                     "STOR a.jpg",
                                     "CWD /x/Shoot",
                                     "MKD Extras",
                                     "CWD /x/Shoot/Main",
                                     "MKD Deep",
                                     "PASV",
                                     "STOR b.jpg",
                                     "CWD /x/Shoot/Main/Deep",
                                     "PASV",
                                     "STOR c.jpg",
                                 }));
  EXPECT_TRUE(read_file(server.root() + "/x/Shoot/a.jpg") == a);
  EXPECT_TRUE(read_file(server.root() + "/x/Shoot/Main/b.jpg") == b);
  EXPECT_TRUE(read_file(server.root() + "/x/Shoot/Main/Deep/c.jpg") == c);
  EXPECT_TRUE(fs::is_directory(server.root() + "/x/Shoot/Extras"));
  EXPECT_TRUE(logs().empty());
  auto reports = progress();
  ASSERT_FALSE(reports.empty());
  // c.jpg has the longest path and is therefore stored last.
  EXPECT_EQ(reports.back()["filename"], "c.jpg");
  EXPECT_EQ(reports.back()["percentage"], 100.0);
  EXPECT_GT(state->last_activity->load(), 1u);
}

// The two smallest batches. A single file goes straight into the target folder without an MKD,
// while an empty folder yields no items: the base folder is entered and made, and the item loop
// never runs.
TEST_F(Upload, ASingleFileAndAnEmptyFolder) {
  ScriptedServer server;
  std::string a = numbered_bytes(5000);
  local.write("a.jpg", a);
  fs::create_directories(local / "Empty");
  connect(server);

  ASSERT_TRUE(upload(request(server, local / "a.jpg", "/", false)));
  EXPECT_EQ(after_login(server), (std::vector<std::string>{"CWD /", "PASV", "STOR a.jpg"}));
  EXPECT_TRUE(read_file(server.root() + "/a.jpg") == a);

  // A fresh sink sees only what is emitted from here on, so its empty list shows that the second
  // upload sent neither logs nor progress.
  sink = std::make_shared<testing::ftp::RecordingSink>();
  app->events().add_sink(sink);
  size_t before = server.commands().size();
  ASSERT_TRUE(upload(request(server, local / "Empty", "/", true)));
  EXPECT_EQ(commands_since(server, before), (std::vector<std::string>{"CWD /", "MKD Empty"}));
  EXPECT_TRUE(sink->events().empty());
}

// Each row uploads 4,000 local bytes onto a prepared remote file and checks four effects: the
// final bytes, the log line, whether REST was sent and whether SIZE was asked.
TEST_F(Upload, TheConflictTable) {
  ScriptedServer server;
  connect(server);
  const std::string local_bytes = numbered_bytes(4000, 7);
  // What lies on the server beforehand: nothing, 4,000 other bytes, the true first 1,000 bytes, or
  // 6,000 other bytes. The differing contents let the test tell a stored file from one left alone.
  enum Remote { None, SameSizeOther, Prefix, Longer };
  struct Case {
    const char* action;
    Remote remote;
    bool stored;      // the remote file ends as the local one
    const char* log;  // the one "info" message, or none
    bool rest;        // resumed with REST 1000
    bool probed;      // SIZE was asked: only "skip" and "resume" read it
  };
  // The decision rests on sizes alone. With "resume", 1,000 < 4,000 continues at 1000; 4,000 =
  // 4,000 counts as done although the bytes differ; 6,000 > 4,000 starts again from 0. With
  // "skip", only an equal size is skipped, so the 1,000-byte file is stored whole.
  const Case cases[] = {
      {"overwrite", None, true, nullptr, false, false},
      {"overwrite", SameSizeOther, true, nullptr, false, false},
      {"skip", SameSizeOther, false, "Skipping {} (Exists)", false, true},
      {"skip", Prefix, true, nullptr, false, true},
      {"resume", Prefix, true, "Resuming {} from 1000 bytes", true, true},
      {"resume", SameSizeOther, false, nullptr, false, true},
      {"resume", Longer, true, nullptr, false, true},
      {"Skip", SameSizeOther, true, nullptr, false, false},  // compared exactly: overwrites
  };
  int i = 0;
  for (const Case& c : cases) {
    // A new name for each row keeps the result of one row from being the remote file of the next.
    std::string name = "f" + std::to_string(i++) + ".jpg";
    std::string remote_bytes = c.remote == SameSizeOther ? numbered_bytes(4000, 99)
                               : c.remote == Prefix      ? local_bytes.substr(0, 1000)
                               : c.remote == Longer      ? numbered_bytes(6000, 98)
                                                         : "";
    if (c.remote != None) write_at(server.root() + "/" + name, remote_bytes);
    std::string path = local.write(name, local_bytes);
    // All rows share one connection and one event record, so the counts taken here mark where this
    // row's part begins.
    size_t logs_before = logs().size();
    size_t commands_before = server.commands().size();

    Status done = upload(request(server, path, "/", false, c.action));
    ASSERT_TRUE(done) << c.action << " " << name << ": " << done.error();
    std::string now = read_file(server.root() + "/" + name);
    EXPECT_TRUE(now == (c.stored ? local_bytes : remote_bytes)) << c.action << " " << name;
    auto all_logs = logs();
    auto new_logs = std::vector<LogLine>(all_logs.begin() + logs_before, all_logs.end());
    if (c.log) {
      std::string text = c.log;
      text.replace(text.find("{}"), 2, name);
      EXPECT_EQ(new_logs, (std::vector<LogLine>{{text, "info"}})) << c.action << " " << name;
    } else {
      // The streamed text is evaluated only when the expectation fails, that is, when the list is
      // not empty, so front() never runs on an empty vector.
      EXPECT_TRUE(new_logs.empty()) << c.action << " " << name << ": " << new_logs.front().message;
    }
    auto commands = commands_since(server, commands_before);
    bool rest = std::find(commands.begin(), commands.end(), "REST 1000") != commands.end();
    EXPECT_EQ(rest, c.rest) << c.action << " " << name;
    bool probed = std::find(commands.begin(), commands.end(), "SIZE " + name) != commands.end();
    EXPECT_EQ(probed, c.probed) << c.action << " " << name;
  }
}

// After a probe the store needs no second CWD when the parent is absolute;
// a relative parent is entered again, as it always was (it then names a
// folder inside the first).
TEST_F(Upload, TheProbesFolderServesTheStoreOnlyForAnAbsoluteParent) {
  ScriptedServer server;
  // The inner folder has to exist, because the second "CWD up" is sent from inside the first one
  // and would be refused without it.
  fs::create_directories(server.root() + "/up/up");
  local.write("a.jpg", "abc");
  connect(server);

  // From the login folder "/".
  size_t before = server.commands().size();
  ASSERT_TRUE(upload(request(server, local / "a.jpg", "up", false, "resume")));
  EXPECT_EQ(commands_since(server, before),
            (std::vector<std::string>{"CWD up", "SIZE a.jpg", "CWD up", "PASV", "STOR a.jpg"}));
  EXPECT_TRUE(read_file(server.root() + "/up/up/a.jpg") == "abc");

  before = server.commands().size();
  // The first upload landed in /up/up, so /up still holds no a.jpg. The probe finds no size, and
  // "skip" stores the file.
  ASSERT_TRUE(upload(request(server, local / "a.jpg", "/up", false, "skip")));
  EXPECT_EQ(commands_since(server, before), (std::vector<std::string>{"CWD /up", "SIZE a.jpg", "PASV", "STOR a.jpg"}));
}

// A control connection lost between two files is an attempt error like a
// broken transfer: the next file is retried after reconnecting, and the
// batch goes on. Only a refused CWD ends it.
TEST_F(Upload, AControlConnectionLostBetweenFilesIsRetried) {
  // The third CWD is the one before b.jpg: CWD / (the base), CWD /Shoot
  // (for Sub, which a.jpg then shares), CWD /Shoot/Sub.
  ScriptedServer server({.hang_up = {"CWD 3"}});
  std::string a = numbered_bytes(3000, 1), b = numbered_bytes(5000, 2);
  local.write("Shoot/a.jpg", a);
  local.write("Shoot/Sub/b.jpg", b);
  connect(server);

  Status done = upload(request(server, local / "Shoot", "/", true));
  ASSERT_TRUE(done) << done.error();
  EXPECT_TRUE(read_file(server.root() + "/Shoot/a.jpg") == a);
  EXPECT_TRUE(read_file(server.root() + "/Shoot/Sub/b.jpg") == b);
  auto lines = logs();
  // There is no "Retry #2: Resuming" line: the connection was lost before the STOR of b.jpg, so
  // the probe after the reconnect finds no remote file and the store starts from 0. The file a.jpg
  // is finished and is not sent again, since retries belong to one item.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], (LogLine{"Attempt 1 failed: FTP Error: Connection error: the server closed the connection", "error"}));
  EXPECT_EQ(lines[1], (LogLine{"⚠️ Connection lost. Re-establishing connection (Attempt 2)...", "info"}));
  EXPECT_EQ(lines[2], (LogLine{"Reconnected successfully.", "success"}));
  EXPECT_EQ(recorded_waits(), (std::vector<std::chrono::milliseconds>{5000ms}));
}

// One kind of connection for the dropped-data test. `error_prefix` is the start of the worker's
// message, which depends on whether the connection is secure.
struct DropCase {
  const char* name;
  Tls tls;
  const char* mode;
  const char* error_prefix;
};

// GoogleTest finds this by argument-dependent lookup and prints the name of the case instead of
// the raw bytes of the struct.
void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }

class DroppedData : public Upload, public ::testing::WithParamInterface<DropCase> {};

// A data connection dropped in the middle: the attempt fails, the worker
// waits, reconnects inside the held session, finds the partial file and
// resumes it; the stored file is byte-identical.
TEST_P(DroppedData, ResumesAfterReconnecting) {
  // The upload asks for "overwrite", yet the retry may continue: the first STOR was accepted, so
  // the 300,000 bytes on the server are known to come from this item. They are fewer than the
  // 1,048,576 local bytes, which leads to REST 300000.
  ScriptedServer server({.tls = GetParam().tls, .drop_stor_after = {300000}});
  std::string bytes = numbered_bytes(1 << 20, 5);
  std::string path = local.write("big.bin", bytes);
  connect(server, GetParam().mode);
  auto session = handle();

  Status done = upload(request(server, path, "/", false, "overwrite", GetParam().mode));
  ASSERT_TRUE(done) << done.error();
  EXPECT_TRUE(read_file(server.root() + "/big.bin") == bytes);
  auto lines = logs();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].message.rfind(std::string("Attempt 1 failed: ") + GetParam().error_prefix, 0), 0u)
      << lines[0].message;
  EXPECT_EQ(lines[0].type, "error");
  EXPECT_EQ(lines[1], (LogLine{"⚠️ Connection lost. Re-establishing connection (Attempt 2)...", "info"}));
  EXPECT_EQ(lines[2], (LogLine{"Reconnected successfully.", "success"}));
  EXPECT_EQ(lines[3], (LogLine{"Retry #2: Resuming big.bin from 300000 bytes", "info"}));
  EXPECT_EQ(recorded_waits(), (std::vector<std::chrono::milliseconds>{5000ms}));
  EXPECT_TRUE(sent(server, "REST 300000"));

  // Keeps only the notices by dropping the events whose speed text contains "/s". The retry notice
  // shows 0.0 because its percentage is taken from the offset where the attempt started, 0 of
  // 1,048,576, and not from the 300,000 bytes that got through.
  std::vector<std::string> notices;
  for (const Json& p : progress()) {
    std::string speed = p["speed"];
    if (speed.find("/s") == std::string::npos) notices.push_back(speed + " " + p["percentage"].dump());
  }
  EXPECT_EQ(notices, (std::vector<std::string>{"⚠️ Retrying in 5s (Attempt 2) 0.0", "Reconnecting... 0.0"}));
  // The reconnect replaced the connection inside the same session handle.
  EXPECT_EQ(handle(), session);
}

// The last argument turns each case's name into the test's suffix, so the names must be unique and
// consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Connections, DroppedData,
                         ::testing::Values(DropCase{"Plain", Tls::None, "plain", "FTP Error: "},
                                           DropCase{"Explicit", Tls::Explicit, "explicit", "FTPS Error: "}),
                         [](const auto& info) { return std::string(info.param.name); });

// Files of one folder send the next PASV ahead of each final reply; a
// store that fails at its final reply leaves that PASV unanswered, and the
// retry on a new connection still lands every file whole.
TEST_F(Upload, AFailedFinalReplyAfterAPassiveSentAheadIsRetried) {
  ScriptedServer server({.drop_stor_after = {1000}});
  // These files are smaller than one 8,192-byte read and far below the 256 KiB send buffer, so an
  // unthrottled copy hands each over in a single write once the end of the file is reached.
  std::string a = numbered_bytes(5000, 1), b = numbered_bytes(6000, 2), c = numbered_bytes(7000, 3);
  local.write("Shoot/a.jpg", a);
  local.write("Shoot/b.jpg", b);
  local.write("Shoot/c.jpg", c);
  connect(server);

  Status done = upload(request(server, local / "Shoot", "/", true));
  ASSERT_TRUE(done) << done.error();
  for (const auto& [name, bytes] : {std::pair{"a.jpg", a}, {"b.jpg", b}, {"c.jpg", c}}) {
    EXPECT_TRUE(read_file(server.root() + "/Shoot/" + name) == bytes) << name;
  }
  auto lines = logs();
  ASSERT_EQ(lines.size(), 4u);
  // The three paths have equal length, so the stable sort keeps the order in which the directory
  // was listed, and that order is not fixed. Which file goes first and fails is unknown, hence the
  // comparison of beginnings without a file name.
  EXPECT_EQ(lines[0].message.rfind("Attempt 1 failed: FTP Error: ", 0), 0u) << lines[0].message;
  EXPECT_EQ(lines[2], (LogLine{"Reconnected successfully.", "success"}));
  EXPECT_EQ(lines[3].message.rfind("Retry #2: Resuming ", 0), 0u) << lines[3].message;
  auto commands = server.commands();
  // The first file's attempt enters the folder once, and the probe on the new connection enters it
  // again. The remaining files find themselves in that folder already and send no CWD.
  EXPECT_EQ(std::count(commands.begin(), commands.end(), "CWD /Shoot"), 2);
}

// A STOR that was refused stored nothing: the retry must not take the old
// remote file for the head of this one. With "resume" the photographer
// asked for exactly that.
TEST_F(Upload, ARetryResumesOnlyWhatAnEarlierAttemptStored) {
  ScriptedServer server({.refuse_once = {"STOR"}});
  ScriptedServer other({.refuse_once = {"STOR"}});
  std::string bytes = numbered_bytes(3000, 11);
  // After the refusal the probe reports 1,000 bytes, fewer than the 3,000 local ones. Resuming
  // here would join a foreign head to our tail, so with "overwrite" and no accepted STOR the retry
  // starts from 0.
  write_at(server.root() + "/a.jpg", numbered_bytes(1000, 12));  // an old file, not ours
  write_at(other.root() + "/b.jpg", bytes.substr(0, 1000));
  connect(server);

  const std::string refused =
      "Attempt 1 failed: FTP Error: Invalid response: 550 STOR refused once by the test server.";
  const LogLine lost{"⚠️ Connection lost. Re-establishing connection (Attempt 2)...", "info"};
  const LogLine back{"Reconnected successfully.", "success"};
  ASSERT_TRUE(upload(request(server, local.write("a.jpg", bytes), "/", false, "overwrite")));
  EXPECT_TRUE(read_file(server.root() + "/a.jpg") == bytes);
  // The final bytes alone would not show which way they were reached; the missing REST proves that
  // no resume was tried.
  EXPECT_FALSE(sent(server, "REST 1000"));
  EXPECT_EQ(logs(), (std::vector<LogLine>{{refused, "error"}, lost, back}));

  // The second half runs on another server but writes to the same event record, so its lines are
  // counted from here. "Resuming" appears twice because both attempts begin at offset 1000.
  size_t before = logs().size();
  connect(other);
  ASSERT_TRUE(upload(request(other, local.write("b.jpg", bytes), "/", false, "resume")));
  EXPECT_TRUE(read_file(other.root() + "/b.jpg") == bytes);
  auto lines = logs();
  EXPECT_EQ(std::vector<LogLine>(lines.begin() + before, lines.end()),
            (std::vector<LogLine>{{"Resuming b.jpg from 1000 bytes", "info"},
                                  {refused, "error"},
                                  lost,
                                  back,
                                  {"Retry #2: Resuming b.jpg from 1000 bytes", "info"}}));
}

// A server that refuses REST gets the whole file from offset 0, even when
// the bytes it holds are not the head of the local file.
TEST_F(Upload, ARefusedRestStoresTheWholeFile) {
  ScriptedServer server({.refuse = {"REST"}});
  std::string bytes = numbered_bytes(20000, 21);
  write_at(server.root() + "/a.jpg", numbered_bytes(500, 22));
  connect(server);

  Status done = upload(request(server, local.write("a.jpg", bytes), "/", false, "resume"));
  ASSERT_TRUE(done) << done.error();
  EXPECT_TRUE(read_file(server.root() + "/a.jpg") == bytes);
  EXPECT_EQ(logs(), (std::vector<LogLine>{{"Resuming a.jpg from 500 bytes", "info"},
                                          {"Resume refused by the server: storing a.jpg from the start", "info"}}));
  auto commands = after_login(server);
  // Makes the step back by five from the end valid; the login and the first CWD are left out of
  // the comparison.
  ASSERT_GE(commands.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(commands.end() - 5, commands.end()),
            (std::vector<std::string>{"SIZE a.jpg", "PASV", "REST 500", "PASV", "STOR a.jpg"}));
  // The change to a full store happens inside the same attempt. It is not counted as a failure, so
  // there is neither a wait nor a reconnect.
  EXPECT_TRUE(recorded_waits().empty());
}

// The same refused CWD is met at two places. A folder batch fails on entering the target, before
// its first item; a single file fails inside its attempt, where the text "Server rejected path"
// makes the loop return instead of retrying.
TEST_F(Upload, ARefusedFolderEndsTheBatchWithoutRetrying) {
  struct Case {
    bool is_directory;
    const char* error;
  };
  for (auto c : {Case{true, "Server rejected parent directory: Invalid response: 550 CWD refused by the test server."},
                 Case{false, "Server rejected path: Invalid response: 550 CWD refused by the test server."}}) {
    ScriptedServer server({.refuse = {"CWD"}});
    local.write("Shoot/a.jpg", "abc");
    connect(server);
    Status done = upload(request(server, local / (c.is_directory ? "Shoot" : "Shoot/a.jpg"), "/", c.is_directory));
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error(), c.error);
    EXPECT_FALSE(sent(server, "STOR a.jpg"));
    EXPECT_TRUE(recorded_waits().empty());
    (void)disconnect_ftp(*state);
  }
}

// A server that stops accepting the login: every reconnect fails, is
// logged and waited for, until the photographer cancels.
TEST_F(Upload, ARefusedReconnectIsRetriedEveryFiveSecondsUntilCancelled) {
  // The one login allowed is used up by connect(), so each reconnect of the worker is refused.
  ScriptedServer server({.drop_stor_after = {1000}, .logins = 1});
  std::string path = local.write("a.jpg", numbered_bytes(50000));
  connect(server);
  // The first wait follows the failed copy, the second and third follow the failed reconnects of
  // attempts 2 and 3. Cancelling during the third lets the loop see the flag right after it,
  // before a fourth attempt is announced.
  on_wait = [this] {
    if (recorded_waits().size() == 3) cancel_upload(*upload_state);
  };

  Status done = upload(request(server, path, "/", false));
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error(), "Upload cancelled by user");
  EXPECT_EQ(recorded_waits(), (std::vector<std::chrono::milliseconds>{5000ms, 5000ms, 5000ms}));
  auto lines = logs();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].message.rfind("Attempt 1 failed: FTP Error: ", 0), 0u);
  // The two full stops are expected: one ends the server's reply, the other begins the worker's ".
  // Waiting...". A "Login failed" from a reconnect does not end the batch, because the loop looks
  // for that text only in the error of an attempt.
  const std::string refused = "Reconnect failed: FTP Login failed: 530 Login refused by the test server.. Waiting...";
  EXPECT_EQ(lines[1], (LogLine{"⚠️ Connection lost. Re-establishing connection (Attempt 2)...", "info"}));
  EXPECT_EQ(lines[2], (LogLine{refused, "error"}));
  EXPECT_EQ(lines[3], (LogLine{"⚠️ Connection lost. Re-establishing connection (Attempt 3)...", "info"}));
  EXPECT_EQ(lines[4], (LogLine{refused, "error"}));
}

// A server whose refusals repeat the command line: the password it echoes
// is masked in the console, the log events and the answer.
TEST_F(Upload, APasswordRepeatedByTheServerIsMaskedEverywhere) {
  ScriptedServer server({.drop_stor_after = {1000}, .logins = 1, .echo_refusals = true});
  std::string path = local.write("a.jpg", numbered_bytes(50000));
  connect(server);
  on_wait = [this] {
    if (recorded_waits().size() == 2) cancel_upload(*upload_state);
  };
  ::testing::internal::CaptureStdout();
  Status done = upload(request(server, path, "/", false));
  // Ends the capture before the first assertion that can leave the test, so that standard output
  // is not left redirected for later tests.
  std::string out = ::testing::internal::GetCapturedStdout();
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error().find(server.password()), std::string::npos);
  EXPECT_EQ(out.find(server.password()), std::string::npos) << out;
  // Shows that the refusal was really printed; without this line the search for the password would
  // also succeed on empty output.
  EXPECT_NE(out.find("Reconnect failed: FTP Login failed: 530 Login incorrect: PASS ********"), std::string::npos)
      << out;
  auto lines = logs();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[2], (LogLine{"Reconnect failed: FTP Login failed: 530 Login incorrect: PASS ********. Waiting...",
                               "error"}));
  for (const auto& line : lines) EXPECT_EQ(line.message.find(server.password()), std::string::npos) << line.message;
}

// The reader's cancel error is treated by the loop like any other failed attempt: it is logged and
// waited for, and only then is the flag checked and the batch ended. Hence one error line and one
// wait before the final answer.
TEST_F(Upload, ACancelDuringTheCopyEndsTheBatchAfterTheWait) {
  ScriptedServer server;
  std::string bytes = numbered_bytes(2000000);
  std::string path = local.write("a.jpg", bytes);
  connect(server);
  auto r = request(server, path, "/", false);
  r.speed_limit_mbps = 2;  // 250,000 bytes per second: eight seconds in all

  auto running = upload_async(r);
  // A cancel must not come too early, because upload_file_ftp clears the flag when it starts and
  // the cancel would be lost. The first progress event proves that the copy is under way.
  ASSERT_TRUE(eventually([&] { return progressed(); }, 5s));
  cancel_upload(*upload_state);
  Status done = running.get();
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error(), "Upload cancelled by user");
  auto lines = logs();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], (LogLine{"Attempt 1 failed: FTP Error: Connection error: Transfer cancelled by user", "error"}));
  EXPECT_EQ(recorded_waits(), (std::vector<std::chrono::milliseconds>{5000ms}));
  // What was stored stays, ready to be resumed.
  auto stored = fs::file_size(server.root() + "/a.jpg");
  EXPECT_GT(stored, 0u);
  EXPECT_LT(stored, bytes.size());
}

// A download stops the running upload at its next read and then runs; a
// second upload supersedes nothing and waits for the first.
TEST_F(Upload, ADownloadSupersedesAnUploadAndASecondUploadWaits) {
  ScriptedServer server;
  write_at(server.root() + "/remote.jpg", "remote bytes");
  std::string first = local.write("first.bin", numbered_bytes(1500000, 1));
  std::string second = local.write("second.bin", numbered_bytes(100000, 2));
  connect(server);
  auto slow = request(server, first, "/", false);
  slow.speed_limit_mbps = 4;  // 500,000 bytes per second

  auto running = upload_async(slow);
  ASSERT_TRUE(eventually([&] { return progressed(); }, 5s));
  // The same limit: a starting upload sets the shared live limit.
  auto second_request = request(server, second, "/", false);
  second_request.speed_limit_mbps = slow.speed_limit_mbps;
  auto waiting = upload_async(second_request);
  EXPECT_EQ(waiting.wait_for(300ms), std::future_status::timeout);
  // Starting an upload only reads the counter, so two uploads leave it at 0 and neither stops the
  // other.
  EXPECT_EQ(upload_state->session_counter->load(), 0u);
  auto downloaded = std::async(std::launch::async, [&] {
    return ftp_download(app, *state, *upload_state, {"/remote.jpg", local.path(), false, 0}, options);
  });

  // The superseded error ends the loop at once, unlike a cancel during the copy, so no wait is
  // recorded. Either the download or the second upload may get the lock next; the outcome is the
  // same, since the counter moved before the first upload let go.
  Status superseded = running.get();
  ASSERT_FALSE(superseded);
  EXPECT_EQ(superseded.error(), "Session superseded");
  EXPECT_TRUE(recorded_waits().empty());
  auto got = downloaded.get();
  ASSERT_TRUE(got) << got.error();
  EXPECT_EQ(read_file(local / "remote.jpg"), "remote bytes");
  // The waiting upload captured the counter before the download advanced it.
  Status after = waiting.get();
  ASSERT_FALSE(after);
  EXPECT_EQ(after.error(), "Session superseded");

  // With nothing running, a second upload just waits its turn and both
  // succeed, the second after the first.
  using Clock = std::chrono::steady_clock;
  // The time is taken on the upload's own thread as soon as it returns, so the order in which the
  // futures are collected below does not affect the comparison.
  auto timed = [this](UploadRequest r) {
    return std::async(std::launch::async, [this, r] {
      Status s = upload(r);
      return std::make_pair(s, Clock::now());
    });
  };
  slow.speed_limit_mbps = 40;
  // Progress from the earlier uploads is still in the record. Waiting for more than this count
  // ensures that the repeated upload already holds the connection before the next one is started.
  size_t reports = progress().size();
  auto again = timed(slow);
  ASSERT_TRUE(eventually([&] { return progress().size() > reports; }, 5s));
  second_request.speed_limit_mbps = slow.speed_limit_mbps;
  auto next = timed(second_request);
  auto [first_done, first_at] = again.get();
  auto [next_done, next_at] = next.get();
  ASSERT_TRUE(first_done) << first_done.error();
  ASSERT_TRUE(next_done) << next_done.error();
  EXPECT_LT(first_at, next_at);
  EXPECT_TRUE(read_file(server.root() + "/first.bin") == read_file(first));
  EXPECT_TRUE(read_file(server.root() + "/second.bin") == read_file(second));
}

// The test holds the connection lock itself, so the upload gets as far as waiting for it and is
// cancelled there.
TEST_F(Upload, ACancelWhileWaitingForTheConnectionStoresNothing) {
  ScriptedServer server;
  local.write("Shoot/a.jpg", "abc");
  connect(server);
  auto session = handle();
  std::future<Status> waiting;
  {
    auto held = session->lock();
    auto r = request(server, local / "Shoot", "/", true);
    r.speed_limit_mbps = 8;
    waiting = upload_async(r);
    // The stored limit, 8 × 125,000, is the visible sign that the command has started. The flag is
    // cleared and the counter captured just after it, so the short sleep gives the upload time to
    // pass those steps before the cancel is sent.
    ASSERT_TRUE(eventually([&] { return upload_state->upload_limit->load() == 1000000; }, 5s));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(waiting.wait_for(0ms), std::future_status::timeout);
    cancel_upload(*upload_state);
  }
  Status done = waiting.get();
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error(), "Upload cancelled by user");
  // The base folder is entered and made before the loop looks at the flag for the first time, so
  // those two commands still appear, but no item is sent.
  EXPECT_EQ(after_login(server), (std::vector<std::string>{"CWD /", "MKD Shoot"}));
}

// Links are followed, a link back into the walked tree is passed over, an
// empty file is stored, and a dangling link ends the batch at its turn.
TEST_F(Upload, LinksLoopsAndEmptyFiles) {
  ScriptedServer server;
  local.write("Shoot/zero.bin", "");
  local.write("Shoot/sub/photo.jpg", "photo");
  local.write("elsewhere/e.jpg", "outside the tree");
  // Both links lead to Shoot itself, ".." from within sub and "." from within Shoot. The walk
  // compares device and inode with the folders it came through, so it passes over both, while
  // "outside" leads to a folder not among them and is followed.
  fs::create_directory_symlink("..", local / "Shoot/sub/back");
  fs::create_directory_symlink(".", local / "Shoot/self");
  fs::create_directory_symlink(local / "elsewhere", local / "Shoot/outside");
  // With 38 characters below Shoot this is the longest path, so it sorts last and everything else
  // is stored before its failing stat ends the batch.
  fs::create_symlink("/nonexistent/quellstone", local / "Shoot/zz_dangling_link_with_the_longest_name");
  connect(server);

  Status done = upload(request(server, local / "Shoot", "/", true));
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error(), "Meta error: No such file or directory (os error 2)");
  std::string root = server.root() + "/Shoot";
  ASSERT_TRUE(fs::exists(root + "/zero.bin"));
  EXPECT_EQ(fs::file_size(root + "/zero.bin"), 0u);
  EXPECT_EQ(read_file(root + "/sub/photo.jpg"), "photo");
  EXPECT_EQ(read_file(root + "/outside/e.jpg"), "outside the tree");
  EXPECT_FALSE(fs::exists(root + "/self"));
  EXPECT_FALSE(fs::exists(root + "/sub/back"));
}

// Goes through the failures in the order they are met: no session, a poisoned connection lock,
// then local paths that the worker rejects before it sends a command.
TEST_F(Upload, RefusalsBeforeTheWorker) {
  upload_state->cancel_flag->store(true);
  ScriptedServer server;
  auto r = request(server, local / "a.jpg", "/", false);
  r.speed_limit_mbps = 8;
  // The missing session is noticed only after the limit was stored and the flag cleared, so both
  // changes outlast the refusal.
  EXPECT_EQ(upload(r).error(), "Not connected");
  // The limit and the cleared flag stay in effect.
  EXPECT_EQ(upload_state->upload_limit->load(), 1000000u);
  EXPECT_FALSE(upload_state->cancel_flag->load());

  connect(server);
  local.write("a.jpg", "abc");
  // hold_connection throws on the blocking thread, and the command reports that as its thread
  // error. The connect() further down brings a session whose lock is usable again.
  poison(*handle());
  Status poisoned = upload(r);
  ASSERT_FALSE(poisoned);
  EXPECT_EQ(poisoned.error().rfind("Thread join error: ", 0), 0u) << poisoned.error();

  connect(server);
  struct Case {
    std::string path;
    const char* error;
  };
  // The explicit length 8 keeps the part after the NUL, where a plain literal would end at
  // "/tmp/a". The byte 0xFF is not valid UTF-8 and appears in the message as the replacement
  // character, EF BF BD.
  for (const auto& c : {Case{"/", "Invalid local path: / has no file name that is valid UTF-8"},
                        Case{"/tmp/\xff", "Invalid local path: /tmp/\xef\xbf\xbd has no file name that is valid UTF-8"},
                        Case{std::string("/tmp/a\0b", 8), "Meta error: path contains a NUL byte"}}) {
    Status refused = upload(request(server, c.path, "/", false));
    ASSERT_FALSE(refused) << c.path;
    EXPECT_EQ(refused.error(), c.error);
  }
  // Nothing reached the server.
  for (const std::string& line : server.commands()) {
    EXPECT_TRUE(line == "USER photographer" || line == "PASS ******" || line == "TYPE I" || line == "<closed>") << line;
  }
}

struct PeerCase {
  const char* name;
  bool vsftpd;
  Tls tls;
  const char* mode;
};

void PrintTo(const PeerCase& c, std::ostream* os) { *os << c.name; }

class UploadOnEveryPeer : public Upload, public ::testing::WithParamInterface<PeerCase> {
 protected:
  void SetUp() override {
    // The skip returns from SetUp, so neither the base fixture's setup nor the test body runs when
    // vsftpd cannot be used.
    if (GetParam().vsftpd) {
      if (auto why = Vsftpd::unavailable()) GTEST_SKIP() << *why;
    }
    Upload::SetUp();
  }
};

// A folder batch with a partly stored file resumed by "resume", over clear
// and TLS connections (vsftpd wants each data connection to reuse the
// control connection's TLS session).
TEST_P(UploadOnEveryPeer, StoresAFolderAndResumesAPartialFile) {
  // Held through the base class, so the same body serves both kinds of server.
  std::unique_ptr<TestFtpServer> server;
  if (GetParam().vsftpd) {
    server = std::make_unique<Vsftpd>(GetParam().tls);
  } else {
    server = std::make_unique<ScriptedServer>(ScriptedOptions{.tls = GetParam().tls});
  }
  std::string big = numbered_bytes(700000, 31), small = numbered_bytes(3000, 32);
  local.write("Shoot/Main/big.bin", big);
  local.write("Shoot/small.jpg", small);
  connect(*server, GetParam().mode);
  // The first 200,000 bytes are there already.
  write_at(server->root() + "/Shoot/Main/big.bin", big.substr(0, 200000), server->root());

  // The target folders are there already; the worker ignores the result of MKD, so a refusal for
  // an existing folder does no harm.
  Status done = upload(request(*server, local / "Shoot", server->remote_root(), true, "resume", GetParam().mode));
  ASSERT_TRUE(done) << done.error();
  EXPECT_TRUE(read_file(server->root() + "/Shoot/Main/big.bin") == big);
  EXPECT_TRUE(read_file(server->root() + "/Shoot/small.jpg") == small);
  // 200,000 < 700,000 resumes big.bin, while small.jpg has no remote size and starts from 0
  // without a message. A failed attempt would have added an error line, so the single entry also
  // shows that nothing was retried.
  EXPECT_EQ(logs(), (std::vector<LogLine>{{"Resuming big.bin from 200000 bytes", "info"}}));
}

INSTANTIATE_TEST_SUITE_P(Peers, UploadOnEveryPeer,
                         ::testing::Values(PeerCase{"ScriptedPlain", false, Tls::None, "plain"},
                                           PeerCase{"ScriptedExplicit", false, Tls::Explicit, "explicit"},
                                           PeerCase{"VsftpdExplicit", true, Tls::Explicit, "explicit"},
                                           PeerCase{"VsftpdImplicit", true, Tls::Implicit, "implicit"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quell::upload
