/*
 * Runs ftp_download against a scripted FTP server, and against vsftpd where that is available, and
 * compares the resulting local folder with what it should hold. The fixture supplies the session,
 * the shared transfer cells, the options and a temporary local folder; a test fills the server's
 * root, connects and calls download(). Most checks go through local_files(), which turns the local
 * tree into one map, so leftovers fail a test as surely as missing files. The command log and the
 * progress reports cover what the files cannot show.
 */
#include "upload/download_worker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <map>

#include "tests/ftp/transfer_fixture.h"
#include "upload/transfer_control.h"

namespace quell::upload {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::read_file;
using testing::ftp::commands_since;
using testing::ftp::eventually;
using testing::ftp::numbered_bytes;
using testing::ftp::ScriptedOptions;
using testing::ftp::ScriptedServer;
using testing::ftp::TestFtpServer;
using testing::ftp::Tls;
using testing::ftp::Vsftpd;
using testing::ftp::write_at;

class Download : public testing::ftp::TransferTest {
 protected:
  Outcome<std::string> download(const std::string& remote, bool is_dir, double mbps = 0) {
    return ftp_download(app, *state, *upload_state, {remote, local.path(), is_dir, mbps}, options);
  }
  // Every file below the local folder, by its path relative to it.
  std::map<std::string, std::string> local_files() const {
    // A folder is keyed with a trailing slash and empty content, and a link shows as "-> " and its
    // target, so one comparison checks kinds, contents and leftover temporary files.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(local.path())) {
      std::string rel = e.path().string().substr(local.path().size() + 1);
      // Links are tested first because is_directory follows them and would report a link to a
      // folder as a folder.
      if (e.is_symlink())
        files[rel] = "-> " + fs::read_symlink(e.path()).string();
      else if (e.is_directory())
        files[rel + "/"] = "";
      else
        files[rel] = read_file(e.path());
    }
    return files;
  }
};

TEST_F(Download, AFileArrivesWithProgressAndActivity) {
  ScriptedServer server;
  std::string bytes = numbered_bytes(300000);
  write_at(server.root() + "/Listings/a.jpg", bytes);
  connect(server);
  // Marks where the commands of connecting end, so that only the download's own are compared.
  size_t from = server.commands().size();
  // A tiny known value: a real clock reading stored afterwards is greater.
  state->last_activity->store(1);

  auto done = download("/Listings/a.jpg", false);
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ(*done, "Download successful");
  // The exact list also pins the order, and that a lone file sends nothing ahead for a next one.
  EXPECT_EQ(commands_since(server, from),
            (std::vector<std::string>{"CWD /Listings", "SIZE a.jpg", "PASV", "RETR a.jpg"}));
  EXPECT_EQ(local_files(), (std::map<std::string, std::string>{{"a.jpg", bytes}}));
  auto reports = progress();
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back()["percentage"], 100.0);
  EXPECT_EQ(reports.back()["filename"], "a.jpg");
  EXPECT_GT(state->last_activity->load(), 1u);
  EXPECT_EQ(upload_state->session_counter->load(), 1u);
}

TEST_F(Download, APathWithoutAFinalNameIsInvalid) {
  ScriptedServer server;
  connect(server);
  // Neither an empty path, nor the root, nor a last part of ".." names something that could be
  // created locally.
  for (const char* path : {"", "/", "/Listings/.."}) {
    for (bool is_dir : {false, true}) EXPECT_EQ(download(path, is_dir).error(), "Invalid path") << path;
  }
  EXPECT_TRUE(local_files().empty());
}

TEST_F(Download, ARefusedSizeStillDownloadsAtOneHundredPercent) {
  // Without SIZE the total is 0, so no true percentage can be computed and each report is expected
  // to say 100.
  ScriptedServer server({.refuse = {"SIZE"}});
  std::string bytes = numbered_bytes(200000);
  write_at(server.root() + "/a.jpg", bytes);
  connect(server);
  auto done = download("/a.jpg", false, 8);  // 1,000,000 bytes per second: several reports
  ASSERT_TRUE(done) << done.error();
  EXPECT_TRUE(read_file(local / "a.jpg") == bytes);
  auto reports = progress();
  ASSERT_FALSE(reports.empty());
  for (const Json& p : reports) EXPECT_EQ(p["percentage"], 100.0);
}

// A failed download leaves the local file of the same name as it was and
// nothing beside it.
TEST_F(Download, AFailedDownloadKeepsTheLocalFile) {
  ScriptedServer server({.refuse = {"RETR"}});
  write_at(server.root() + "/a.jpg", "new bytes");
  write_at(server.root() + "/F/a.jpg", "new bytes");
  // Both places already hold a file of that name. The temporary file is created before RETR is
  // sent, so the refusal must also remove it.
  local.write("a.jpg", "the photographer's own");
  local.write("F/a.jpg", "the photographer's own");
  connect(server);

  auto single = download("/a.jpg", false);
  ASSERT_FALSE(single);
  EXPECT_EQ(single.error(), "FTP Download failed: Invalid response: 550 RETR refused by the test server.");
  auto folder = download("/F", true);
  ASSERT_FALSE(folder);
  // The prefix differs from the single-file text above: folder downloads do not name FTP or FTPS.
  EXPECT_EQ(folder.error(), "Download failed: Invalid response: 550 RETR refused by the test server.");
  EXPECT_EQ(local_files(),
            (std::map<std::string, std::string>{
                {"a.jpg", "the photographer's own"}, {"F/", ""}, {"F/a.jpg", "the photographer's own"}}));
}

// The file is renamed into place: a link at the target is replaced, not
// followed, and a folder at the target refuses the rename.
TEST_F(Download, TheTargetIsReplacedNeverFollowed) {
  ScriptedServer server({.tls = Tls::Explicit});
  write_at(server.root() + "/a.jpg", "remote");
  write_at(server.root() + "/b.jpg", "remote");
  write_at(server.root() + "/F/b.jpg", "remote");
  testing::TempDir elsewhere;
  std::string outside = elsewhere.write("outside.jpg", "not to be touched");
  // Writing through this link would change outside.jpg, which lies outside the download folder.
  fs::create_symlink(outside, local / "a.jpg");
  fs::create_directories(local / "b.jpg/inner");
  // rename refuses to put a file over a folder even if that folder is empty; this covers the empty
  // case beside the filled one.
  fs::create_directories(local / "F/b.jpg");
  connect(server, "explicit");

  ASSERT_TRUE(download("/a.jpg", false));
  EXPECT_FALSE(fs::is_symlink(local / "a.jpg"));
  EXPECT_EQ(read_file(local / "a.jpg"), "remote");
  EXPECT_EQ(read_file(outside), "not to be touched");

  auto single = download("/b.jpg", false);
  ASSERT_FALSE(single);
  // Only the prefix is compared, as the rest is the system's own error text.
  EXPECT_EQ(single.error().rfind("Failed to create local file: ", 0), 0u) << single.error();
  auto folder = download("/F", true);
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().rfind("File create failed: ", 0), 0u) << folder.error();
  EXPECT_EQ(local_files(),
            (std::map<std::string, std::string>{
                {"a.jpg", "remote"}, {"b.jpg/", ""}, {"b.jpg/inner/", ""}, {"F/", ""}, {"F/b.jpg/", ""}}));

  // The explicit length 8 keeps the NUL and the "b" after it; built from the bare literal, the
  // string would end after "/tmp/a".
  auto unusable = ftp_download(app, *state, *upload_state, {"/a.jpg", std::string("/tmp/a\0b", 8), false, 0}, options);
  EXPECT_EQ(unusable.error(), "Failed to create local file: path contains a NUL byte");
}

// The local tree mirrors the remote one under a folder named like it; a
// link is fetched by its own name; child paths never double the "/".
TEST_F(Download, AFolderTree) {
  ScriptedServer server;
  std::string a = numbered_bytes(70000, 1), b = numbered_bytes(5000, 2);
  write_at(server.root() + "/Listings/123 Main St/a.jpg", a);
  write_at(server.root() + "/Listings/123 Main St/Sub/b.jpg", b);
  fs::create_directories(server.root() + "/Listings/123 Main St/Empty");
  // This link exists on the server; locally it must arrive as a regular file with a.jpg's bytes.
  fs::create_symlink("a.jpg", server.root() + "/Listings/123 Main St/latest");
  connect(server);
  size_t from = server.commands().size();

  // With the trailing slash, a plain join of folder and name would give "St//a.jpg"; the last
  // check looks for a double slash in each command.
  auto done = download("/Listings/123 Main St/", true);
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ(*done, "Download successful");
  EXPECT_EQ(local_files(), (std::map<std::string, std::string>{{"123 Main St/", ""},
                                                               {"123 Main St/a.jpg", a},
                                                               {"123 Main St/latest", a},
                                                               {"123 Main St/Empty/", ""},
                                                               {"123 Main St/Sub/", ""},
                                                               {"123 Main St/Sub/b.jpg", b}}));
  // Each line is looked for anywhere in the log, so the order in which the server lists the
  // entries does not matter.
  auto sent = commands_since(server, from);
  for (const char* line :
       {"CWD /Listings/123 Main St/", "SIZE /Listings/123 Main St/a.jpg", "RETR /Listings/123 Main St/a.jpg",
        "RETR /Listings/123 Main St/latest", "CWD /Listings/123 Main St/Sub", "RETR /Listings/123 Main St/Sub/b.jpg"}) {
    EXPECT_NE(std::find(sent.begin(), sent.end(), line), sent.end()) << line;
  }
  for (const std::string& line : sent) EXPECT_EQ(line.find("//"), std::string::npos) << line;
}

TEST_F(Download, FoldersThatAreNotThere) {
  ScriptedServer server;
  write_at(server.root() + "/a.jpg", "a file");
  connect(server);
  // A file asked for as a folder gives an empty folder named like it.
  ASSERT_TRUE(download("/a.jpg", true));
  // The server does not enter a file, and a folder it will not enter is passed over, not reported
  // as a failure.
  EXPECT_EQ(local_files(), (std::map<std::string, std::string>{{"a.jpg/", ""}}));

  // Here each CWD is refused. The local folder still appears, because it is created before the
  // server is asked.
  ScriptedServer closed({.refuse = {"CWD"}});
  connect(closed);
  auto passed = download("/Shoot", true);
  ASSERT_TRUE(passed) << passed.error();
  EXPECT_TRUE(fs::is_directory(local / "Shoot"));
}

// A cancel while bytes move ends the folder download; completed files
// stay, the interrupted one leaves the local file as it was.
TEST_F(Download, ACancelDuringAFolderDownload) {
  ScriptedServer server;
  for (const char* name : {"one.jpg", "two.jpg", "three.jpg"}) {
    write_at(server.root() + "/F/" + name, numbered_bytes(200000));
    local.write(std::string("F/") + name, "precious");
  }
  connect(server);
  // 4 Mbit/s is 500,000 bytes per second, so each 200,000-byte file takes about 0.4 s, which
  // leaves time to cancel while bytes move. The download runs on its own thread because this one
  // has to cancel it.
  auto running = std::async(std::launch::async, [&] { return download("/F", true, 4); });
  // Waiting for the first report matters: an earlier cancel could come before ftp_download clears
  // the flag, and be lost.
  ASSERT_TRUE(eventually([&] { return !progress().empty(); }, 5s));
  cancel_upload(*upload_state);
  auto done = running.get();
  ASSERT_FALSE(done);
  EXPECT_EQ(done.error(), "Download failed: Connection error: Transfer cancelled by user");
  int kept = 0;
  for (const auto& [path, content] : local_files()) {
    if (path == "F/") continue;
    // Each file must be whole in its old or its new version; a mixture of both fails here.
    EXPECT_TRUE(content == "precious" || content == numbered_bytes(200000)) << path;
    kept += content == "precious";
  }
  // The interrupted file, at least, must still be the old one.
  EXPECT_GE(kept, 1);
  EXPECT_EQ(local_files().size(), 4u);  // no temporary file is left
}

TEST_F(Download, TheStartStepsHappenEvenWithoutASession) {
  // Each cell starts with a value that the call must change: the flag set, the counter at 6. The
  // failure comes from borrowing the session, after these steps.
  upload_state->cancel_flag->store(true);
  upload_state->session_counter->store(6);
  EXPECT_EQ(download("/a.jpg", false, 8).error(), "Not connected");
  EXPECT_EQ(upload_state->download_limit->load(), 1000000u);
  EXPECT_FALSE(upload_state->cancel_flag->load());
  EXPECT_EQ(upload_state->session_counter->load(), 7u);
}

TEST_F(Download, OnVsftpdOverTls) {
  if (auto why = Vsftpd::unavailable()) GTEST_SKIP() << *why;
  for (Tls tls : {Tls::Explicit, Tls::Implicit}) {
    Vsftpd server(tls);
    std::string a = numbered_bytes(400000, 3);
    write_at(server.root() + "/Shoot/a.jpg", a, server.root());
    write_at(server.root() + "/Shoot/Sub/b.jpg", "b", server.root());
    fs::create_symlink("a.jpg", server.root() + "/Shoot/latest");
    connect(server, tls == Tls::Explicit ? "explicit" : "implicit");
    auto folder = download(server.remote_root() + "/Shoot", true);
    ASSERT_TRUE(folder) << folder.error();
    auto single = download(server.remote_root() + "/Shoot/Sub/b.jpg", false);
    ASSERT_TRUE(single) << single.error();
    EXPECT_EQ(local_files(), (std::map<std::string, std::string>{{"Shoot/", ""},
                                                                 {"Shoot/a.jpg", a},
                                                                 {"Shoot/latest", a},
                                                                 {"Shoot/Sub/", ""},
                                                                 {"Shoot/Sub/b.jpg", "b"},
                                                                 {"b.jpg", "b"}}));
    // The next pass must start with an empty folder, or files left from this one could hide a
    // download that wrote nothing.
    fs::remove_all(local / "Shoot");
    fs::remove(local / "b.jpg");
    (void)disconnect_ftp(*state);
  }
}

}  // namespace
}  // namespace quell::upload
