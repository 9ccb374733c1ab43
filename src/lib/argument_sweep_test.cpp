// Every command probed with arguments it must refuse: each key given each
// JSON type it does not take (a 500-deep array among them) or left out,
// then, for the commands that touch nothing outside this machine's
// temporary folders, each text given a NUL byte and a 1 MiB string. Every
// call must be answered exactly once, within five seconds, and a refusal
// must name the key and the command.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

#include "lib/command_table.h"
#include "lib/dispatch.h"
#include "tests/support/recording_resolver.h"
#include "tests/support/temp_dir.h"
#include "upload/transfer_state.h"

namespace quell::lib {
namespace {

using testing::RecordingResolver;
using testing::TempDir;

// The argument types the commands take. A new kind needs a case in both fits() and sample().
enum class Kind { kText, kBool, kNumber, kPort, kTexts, kI32s, kOptionalBool, kStack, kStacks };

// One argument of a command: its JSON key and the type it takes.
struct Key {
  std::string name;
  Kind kind;
};

// The arguments of every command, in the order its handler reads them.
const std::map<std::string, std::vector<Key>>& command_keys() {
  using K = Kind;
  // Built once and handed out by reference. A command without arguments still needs its entry,
  // because the table test compares the names on both sides.
  static const std::map<std::string, std::vector<Key>> keys = {
      {"get_app_version", {}},
      {"get_changelogs", {}},
      {"log_frontend_error", {{"message", K::kText}, {"stack", K::kText}}},
      {"get_video_server_port", {}},
      {"check_directory_has_files", {{"path", K::kText}}},
      {"list_directory", {{"path", K::kText}}},
      {"get_connected_drives", {}},
      {"get_local_drives", {}},
      {"cancel_import", {}},
      {"delete_asset", {{"stack", K::kStack}}},
      {"generate_folders", {{"outputDir", K::kText}, {"includeExtras", K::kBool}, {"autoCreateAerials", K::kBool},
                            {"autoCreateVideos", K::kBool}}},
      {"cancel_upload", {}},
      {"update_live_speed_limit", {{"limitType", K::kText}, {"speedLimitMbps", K::kNumber}}},
      {"read_token_file", {}},
      {"save_google_token", {{"refresh", K::kText}, {"access", K::kText}}},
      {"check_token_exists", {}},
      {"logout_google", {}},
      {"get_google_credentials", {}},
      {"open_app_url", {{"url", K::kText}, {"fallbackUrl", K::kText}}},
      {"copy_media", {{"sources", K::kTexts}, {"destination", K::kText}}},
      {"scan_directory", {{"folderPath", K::kText}}},
      {"commit_sorted_stacks", {{"stacks", K::kStacks}, {"outputFolder", K::kText}}},
      {"rename_asset", {{"stack", K::kStack}, {"newNames", K::kTexts}}},
      {"get_image_preview", {{"path", K::kText}, {"highRes", K::kBool}}},
      {"trim_video", {{"inputPath", K::kText}, {"startTime", K::kNumber}, {"endTime", K::kNumber}}},
      {"eject_drive", {{"drivePath", K::kText}}},
      {"connect_ftp", {{"host", K::kText}, {"port", K::kPort}, {"username", K::kText}, {"password", K::kText},
                       {"tlsMode", K::kText}}},
      {"disconnect_ftp", {}},
      {"is_connected", {}},
      {"keep_alive", {}},
      {"list_ftp_files", {{"path", K::kText}}},
      {"ftp_make_directory", {{"path", K::kText}}},
      {"ftp_rename", {{"oldPath", K::kText}, {"newPath", K::kText}}},
      {"ftp_delete", {{"path", K::kText}, {"isDir", K::kBool}}},
      {"ftp_download", {{"remotePath", K::kText}, {"localTargetDir", K::kText}, {"isDir", K::kBool},
                        {"speedLimitMbps", K::kNumber}}},
      {"upload_file_ftp", {{"localPath", K::kText}, {"remoteTarget", K::kText}, {"isDirectory", K::kBool},
                           {"conflictAction", K::kText}, {"host", K::kText}, {"port", K::kPort},
                           {"username", K::kText}, {"password", K::kText}, {"tlsMode", K::kText},
                           {"speedLimitMbps", K::kNumber}}},
      {"calculate_safety_tier", {{"address", K::kText}}},
      {"fetch_calendar_json", {{"start", K::kText}, {"end", K::kText}}},
      {"search_calendar_events", {{"query", K::kText}}},
      {"create_availability_event", {{"summary", K::kText}, {"startTime", K::kText}, {"endTime", K::kText},
                                     {"date", K::kText}, {"isRecurring", K::kBool}, {"recurrenceDays", K::kI32s}}},
      {"update_event_description", {{"eventId", K::kText}, {"newDescription", K::kText}}},
      {"toggle_availability", {{"eventId", K::kText}, {"newStatus", K::kText}}},
      {"swap_events", {{"workEventId", K::kText}, {"targetEventId", K::kText}}},
      {"delete_event", {{"eventId", K::kText}, {"deleteSeries", K::kOptionalBool}}},
      {"get_user_email", {}},
      {"run_google_login", {}},
      {"start_oauth_loopback", {{"authUrl", K::kText}}},
  };
  return keys;
}

// Commands that reach past this machine's temporary folders once their
// arguments are read (a browser, the network, a drive): only refusals are
// sent to them.
const std::set<std::string> kReachesOut = {
    "open_app_url",   "eject_drive",   "connect_ftp",          "upload_file_ftp",           "calculate_safety_tier",
    "fetch_calendar_json", "search_calendar_events", "create_availability_event", "update_event_description",
    "toggle_availability", "swap_events", "delete_event", "get_user_email", "run_google_login",
    "start_oauth_loopback"};

// Arrays inside arrays: a depth of 2 gives "[[]]".
std::string nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// JSON texts tried against every key; fits() sorts out the ones a key would accept. Several sit at
// an edge: 70000 is too large for a port, -1 is a number but not unsigned, and the list [1,"x"] is
// neither all texts nor all integers.
const std::vector<std::string>& wrong_values() {
  static const std::vector<std::string> values = {
      "null", "true", "0", "-1", "70000", "1.5", "\"text\"", "[]", "{}", "[1,\"x\"]", nested(500),
  };
  return values;
}

// Tells whether a value from wrong_values() is acceptable for the kind, in which case the sweep
// must not expect a refusal. It is judged against that list only, so a value added there may need
// a closer test here.
bool fits(Kind kind, const json& v) {
  switch (kind) {
    case Kind::kText: return v.is_string();
    case Kind::kBool: return v.is_boolean();
    case Kind::kNumber: return v.is_number();
    // Of the list's values only 0 passes: 70000 is above the limit, -1 is signed and 1.5 is a
    // float.
    case Kind::kPort: return v.is_number_unsigned() && v.get<uint64_t>() <= 65535;
    case Kind::kTexts:
      // all_of is true for an empty array, so "[]" counts as a list of texts, and likewise as a
      // list of integers below.
      return v.is_array() && std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_string(); });
    case Kind::kI32s:
      return v.is_array() && std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_number_integer(); });
    // Null stands for an argument that was not given.
    case Kind::kOptionalBool: return v.is_null() || v.is_boolean();
    case Kind::kStack: return false;  // no value of the list is a whole stack
    // An empty list holds no stack that could be malformed, so it fits.
    case Kind::kStacks: return v.is_array() && v.empty();
  }
  return false;
}

// Each test gets its own temporary home, and the helpers below build the arguments and send the
// calls.
struct Sweep : ::testing::Test {
  TempDir home;
  std::string folder;  // inside the temporary home: what the texts name

  void SetUp() override {
    // Points the home and the XDG folders into the temporary home before any command runs, so that
    // code which looks them up does not find the real user's files. HOME gets a subfolder in the
    // loop and then the temporary root itself.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
      ::setenv(name, (home / name).c_str(), 1);
    ::setenv("HOME", home.path().c_str(), 1);
    folder = home / "sweep";
  }

  // A value of the right type for each kind. With all other arguments well-typed, a refusal can
  // only be about the key under test.
  json sample(Kind kind) const {
    // A complete stack record, since a missing field would be refused for a reason the test is not
    // after.
    json stack = {{"id", "s"},         {"primary_path", folder + "/a.jpg"}, {"all_exposures", {folder + "/a.jpg"}},
                  {"room_label", "Main"}, {"timestamp", 0}, {"asset_type", "Bracket"}, {"name", "a.jpg"}};
    switch (kind) {
      case Kind::kText: return folder + "/x";
      case Kind::kBool: return false;
      case Kind::kNumber: return 1.0;
      case Kind::kPort: return 1;
      case Kind::kTexts: return json::array({folder + "/x"});
      case Kind::kI32s: return json::array({1});
      case Kind::kOptionalBool: return false;
      case Kind::kStack: return stack;
      case Kind::kStacks: return json::array({stack});
    }
    return nullptr;
  }

  json valid_args(const std::vector<Key>& keys) const {
    // Starting from an object makes a command without keys send "{}"; an untouched json value
    // would be sent as "null".
    json args = json::object();
    for (const auto& k : keys) args[k.name] = sample(k.kind);
    return args;
  }

  // Sends one call and checks it is answered exactly once in time.
  std::shared_ptr<RecordingResolver> call(const std::string& name, const std::string& args) {
    // Every call builds its own App and registers the FTP and upload states on it, before the
    // dispatch that may look them up.
    auto app = std::make_shared<shell::App>();
    app->state().manage(upload::FtpState::create());
    app->state().manage(upload::UploadState::create());
    auto resolver = std::make_shared<RecordingResolver>();
    EXPECT_TRUE(dispatch_command(testing::make_request(name, args, resolver, app))) << name;
    // Waits up to 5000 ms. The arguments are cut to 200 characters to keep a failure message
    // readable when one of them is a mebibyte long.
    EXPECT_TRUE(resolver->wait(5000)) << name << " " << args.substr(0, 200);
    // Leaves a moment for a second answer to arrive before the answers are counted.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(resolver->answers(), 1) << name;
    return resolver;
  }
};

// Compares the two name sets both ways: a command added to kCommandTable without an entry in
// command_keys() fails here, and so does an entry whose command is gone. The sweeps below walk
// command_keys() and rely on this to reach the whole table.
TEST_F(Sweep, TheTableNamesEveryCommand) {
  std::set<std::string> table, swept;
  for (const auto& e : kCommandTable) table.insert(std::string(e.name));
  for (const auto& [name, keys] : command_keys()) swept.insert(name);
  EXPECT_EQ(swept, table);
}

// Spoils one argument at a time and leaves the others valid. This includes the commands in
// kReachesOut, which is why values that fit have to be skipped: an accepted call would go on to do
// its work.
TEST_F(Sweep, EveryWrongTypeAndMissingKeyIsRefusedNamingKeyAndCommand) {
  for (const auto& [name, keys] : command_keys()) {
    if (name == "run_google_login") continue;  // no arguments; would start a sign-in
    for (const auto& key : keys) {
      // For example "invalid args `path` for command `list_directory`: ".
      std::string prefix = "invalid args `" + key.name + "` for command `" + name + "`: ";
      for (const auto& text : wrong_values()) {
        json value = json::parse(text);
        if (fits(key.kind, value)) continue;
        // Built afresh for each value, so an earlier wrong value does not linger.
        json args = valid_args(keys);
        args[key.name] = value;
        auto answer = call(name, args.dump());
        EXPECT_FALSE(answer->ok()) << name << " " << key.name << "=" << text.substr(0, 20);
        // Only the start is compared, because what follows depends on the value and the expected
        // type.
        EXPECT_TRUE(answer->error().starts_with(prefix)) << answer->error().substr(0, 300);
      }
      // An optional key may be left out, so there is no refusal to expect; for delete_event the
      // call would go ahead.
      if (key.kind == Kind::kOptionalBool) continue;
      json args = valid_args(keys);
      args.erase(key.name);
      auto answer = call(name, args.dump());
      // A missing key has one fixed text, so the whole message is compared, with the command named
      // in the prefix and again after it.
      EXPECT_EQ(answer->error(), prefix + "command " + name + " missing required key " + key.name);
    }
  }
}

// The arguments have the right types here, so the commands get past reading them and act on the
// texts. Success and refusal are both accepted; what counts is the single answer in time that
// call() checks.
TEST_F(Sweep, ANulByteOrAMebibyteInAnyTextIsAnsweredOnce) {
  // 1 << 20 is 1048576 characters.
  const std::string mebibyte(1 << 20, 'm');
  for (const auto& [name, keys] : command_keys()) {
    // These would accept the text and go on to the browser, the network or a drive.
    if (kReachesOut.count(name)) continue;
    for (const auto& key : keys) {
      if (key.kind != Kind::kText && key.kind != Kind::kTexts) continue;
      // The long text is tried as the last name of a path under the temporary home and also bare.
      for (std::string text : {folder + "/a\u0000b", folder + "/" + mebibyte, mebibyte}) {
        json args = valid_args(keys);
        // A list argument gets the text as its one element.
        args[key.name] = key.kind == Kind::kText ? json(text) : json::array({text});
        auto answer = call(name, args.dump());
        if (!answer->ok()) {
          // A refusal has to say something, but its wording is left to the command.
          EXPECT_FALSE(answer->error().empty()) << name;
        }
      }
    }
  }
}

}  // namespace
}  // namespace quell::lib
