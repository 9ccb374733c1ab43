// Name matching and where each command runs.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "lib/command_table.h"
#include "lib/dispatch.h"
#include "tests/support/recording_resolver.h"
#include "upload/transfer_state.h"

namespace quell::lib {
namespace {

using testing::make_request;
using testing::RecordingResolver;

// Written out by hand and not derived from the table, so that moving a command to or from the main
// thread fails the test until this list is changed too.
const std::set<std::string> kSynchronous = {
    "get_app_version", "get_changelogs", "log_frontend_error", "get_video_server_port",
    "check_directory_has_files", "list_directory", "get_connected_drives", "get_local_drives",
    "cancel_import", "delete_asset", "generate_folders", "cancel_upload", "update_live_speed_limit",
    "read_token_file", "save_google_token", "check_token_exists", "logout_google", "get_google_credentials"};

const std::set<std::string> kBlockingPool = {"get_image_preview", "connect_ftp", "list_ftp_files",
                                             "ftp_make_directory", "ftp_rename", "ftp_delete",
                                             "ftp_download", "upload_file_ftp"};

TEST(CommandTable, HoldsTheFortySevenCommandsWithTheirModes) {
  std::set<std::string> names, sync, blocking;
  for (const auto& e : kCommandTable) {
    names.insert(std::string(e.name));
    if (e.mode == ExecutionMode::kMainThread) sync.insert(std::string(e.name));
    if (e.blocking_pool) blocking.insert(std::string(e.name));
  }
  // The set drops duplicates, so 47 here proves the names distinct, which the array's size does
  // not. find_command returns the first match, so a second entry with the same name would never
  // run.
  EXPECT_EQ(names.size(), 47u);
  EXPECT_EQ(sync, kSynchronous);
  EXPECT_EQ(blocking, kBlockingPool);
}

TEST(Dispatch, NamesMatchExactly) {
  using namespace std::string_literals;
  // The s suffix keeps the characters after the embedded null. As a plain C string the last name
  // would end there, become get_app_version and match.
  for (const std::string& name : {"GET_APP_VERSION"s, "get_app_version "s, " get_app_version"s, "get_app_versio"s,
                                  "get_app_version\n"s, ""s, "plugin:os|type"s, "get_app_version\0x"s}) {
    auto resolver = std::make_shared<RecordingResolver>();
    EXPECT_FALSE(dispatch_command(make_request(name, "{}", resolver))) << name;
    // The caller answers unknown names itself, so an answer from the dispatcher would be a second
    // one.
    EXPECT_FALSE(resolver->answered()) << name;
  }
}

// Every command of the table is found, and each answers exactly once: main
// thread commands before dispatch returns, runtime ones from a worker.
TEST(Dispatch, EveryCommandAnswersOnceFromItsThread) {
  // Commands that read no arguments are not stopped by the bad payload and run in full.
  for (const auto& e : kCommandTable) {
    if (e.name == "run_google_login") continue;  // takes no arguments and starts a browser sign-in
    auto app = std::make_shared<shell::App>();
    app->state().manage(upload::FtpState::create());
    app->state().manage(upload::UploadState::create());
    auto resolver = std::make_shared<RecordingResolver>();
    // Arguments that fail the first reader keep every command harmless.
    ASSERT_TRUE(dispatch_command(make_request(std::string(e.name), "[]", resolver, app))) << e.name;
    if (e.mode == ExecutionMode::kMainThread) {
      ASSERT_TRUE(resolver->answered()) << e.name;
      EXPECT_EQ(resolver->thread(), std::this_thread::get_id()) << e.name;
    } else {
      ASSERT_TRUE(resolver->wait()) << e.name;
      EXPECT_NE(resolver->thread(), std::this_thread::get_id()) << e.name;
    }
    // An extra answer from a worker could come just after the first; the pause gives it time to be
    // counted.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(resolver->answers(), 1) << e.name;
  }
}

TEST(Dispatch, AsynchronousRejectionArrivesAfterDispatch) {
  auto resolver = std::make_shared<RecordingResolver>();
  EXPECT_TRUE(dispatch_command(make_request("list_ftp_files", "{}", resolver)));
  // This command runs on the blocking pool, so a true result from dispatch does not yet mean there
  // is an answer to read.
  ASSERT_TRUE(resolver->wait());
  EXPECT_EQ(resolver->error(),
            "invalid args `path` for command `list_ftp_files`: command list_ftp_files missing required key path");
}

TEST(Dispatch, MissingManagedStateIsRejected) {
  auto resolver = std::make_shared<RecordingResolver>();
  ASSERT_TRUE(dispatch_command(make_request("get_video_server_port", "{}", resolver)));
  // Read without a wait because this command runs on the main thread and has answered before
  // dispatch returns.
  EXPECT_EQ(resolver->error(), "state not managed for field `port` on command `get_video_server_port`");
}

}  // namespace
}  // namespace quell::lib
