/*
 * Drives the plug-in by its page commands, with JSON text as arguments, over a data folder inside
 * a temporary directory. AppRun stands for one run of the application: two of them over the same
 * directory act as a restart, where only the file carries state across. The tests compare the
 * answers with the file on disk, and cover saving, defaults, sharing, refused files and bad
 * arguments.
 */
#include "shell/plugins/store_plugin.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "shell/plugins/plugin_test_support.h"
#include "tests/support/temp_dir.h"

namespace quell::shell::plugins {
namespace {

using testing::Answer;
using testing::call;
using quell::testing::read_file;
using quell::testing::TempDir;

// The data folder of the app is `root`/data/com.quell.stone.
class DataPaths : public PathService {
 public:
  explicit DataPaths(std::string root) : root_(std::move(root)) {}
  Outcome<std::string> app_data_dir() const override { return root_ + "/data/com.quell.stone"; }

 private:
  std::string root_;
};

// One run of the application: a fresh app and plug-in over the same folder.
struct AppRun {
  // `store` is declared before `app` and is therefore built first; init runs once both exist.
  explicit AppRun(const std::string& root) : app(std::make_shared<App>(std::make_unique<DataPaths>(root))) {
    store.init(*app);
  }
  Answer operator()(const std::string& command, const std::string& args) { return call(store, command, args, app); }
  uint32_t load(const std::string& options = "{\"autoSave\":true,\"defaults\":{}}") {
    Answer a = (*this)("load", "{\"path\":\".settings.dat\",\"options\":" + options + "}");
    // EXPECT rather than ASSERT, because gtest's ASSERT macros work only in functions that return
    // void. After a failure the load answers 0.
    EXPECT_TRUE(a.ok) << a.error;
    return a.ok ? a.value().get<uint32_t>() : 0;
  }
  // `rest` must start with a comma: rid 3 with `,"key":"k"` gives {"rid":3,"key":"k"}.
  std::string rid_args(uint32_t rid, const std::string& rest = "") {
    return "{\"rid\":" + std::to_string(rid) + rest + "}";
  }
  Json get(uint32_t rid, const std::string& key) {
    // dump() adds the quotes and escapes the key, so it can be pasted into the argument text.
    return (*this)("get", rid_args(rid, ",\"key\":" + Json(key).dump())).value();
  }

  StorePlugin store;
  AppHandle app;
};

class StoreTest : public ::testing::Test {
 protected:
  std::string file() const { return dir_.path() + "/data/com.quell.stone/.settings.dat"; }
  TempDir dir_;
};

// No `save` is sent in the first run, so what the second run reads was written by autoSave alone.
TEST_F(StoreTest, ValuesSurviveARestartWithTheirTypes) {
  const std::vector<std::pair<std::string, std::string>> values = {
      {"darkMode", "false"},          {"reminderMinutes", "30"},       {"uploadSpeedLimit", "2.5"},
      {"downloadSpeedLimit", "0"},    {"defaultTab", "\"calendar\""},  {"lastFolder", "\"/h/u/Shoots\""},
      {"nested", "{\"a\":[1,\"x\"]}"}, {"cleared", "null"},            {"unicode", "\"Caf\\u00e9 \\ud83d\\udcf7\""},
  };
  {
    AppRun first(dir_.path());
    uint32_t rid = first.load();
    for (const auto& [key, value] : values)
      ASSERT_TRUE(first("set", first.rid_args(rid, ",\"key\":" + Json(key).dump() + ",\"value\":" + value)).ok) << key;
  }
  ASSERT_TRUE(std::filesystem::exists(file()));
  AppRun second(dir_.path());
  uint32_t rid = second.load();
  for (const auto& [key, value] : values) {
    SCOPED_TRACE(key);
    Json got = second.get(rid, key);
    EXPECT_EQ(got["exists"], true);
    EXPECT_EQ(got["value"], Json::parse(value));
    // The JSON type itself survives: 0 stays a number, 2.5 a float, false a boolean.
    EXPECT_EQ(got["value"].type(), Json::parse(value).type());
  }
  // JSON arrays compare in order, so this also checks that the keys come back in the order they
  // were set, not sorted.
  Json keys = second("keys", second.rid_args(rid)).value();
  std::vector<std::string> order;
  for (const auto& [key, value] : values) order.push_back(key);
  EXPECT_EQ(keys, Json(order));
  // The counterpart of "cleared" above, which holds a null and still answers exists: true.
  EXPECT_EQ(second.get(rid, "absent"), Json::parse(R"({"exists":false,"value":null})"));
}

TEST_F(StoreTest, WithoutAutoSaveOnlySaveWrites) {
  AppRun run(dir_.path());
  // With no file and no `defaults` the store starts as an empty object, so "k" is the only key in
  // the file later.
  uint32_t rid = run.load("{\"autoSave\":false}");
  ASSERT_TRUE(run("set", run.rid_args(rid, ",\"key\":\"k\",\"value\":1")).ok);
  EXPECT_FALSE(std::filesystem::exists(file()));
  ASSERT_TRUE(run("save", run.rid_args(rid)).ok);
  EXPECT_EQ(Json::parse(read_file(file())), Json::parse(R"({"k":1})"));
}

// After the first `set` and the `delete` the store holds only includeExtras = false. `reset`
// brings back true, and the length of 1 shows that nothing else remained.
TEST_F(StoreTest, DefaultsFillAMissingFileAndResetRestoresThem) {
  AppRun run(dir_.path());
  uint32_t rid = run.load("{\"autoSave\":true,\"defaults\":{\"includeExtras\":true}}");
  EXPECT_EQ(run.get(rid, "includeExtras")["value"], true);
  ASSERT_TRUE(run("set", run.rid_args(rid, ",\"key\":\"includeExtras\",\"value\":false")).ok);
  ASSERT_TRUE(run("set", run.rid_args(rid, ",\"key\":\"other\",\"value\":\"x\"")).ok);
  EXPECT_EQ(run("delete", run.rid_args(rid, ",\"key\":\"other\"")).text, "true");
  EXPECT_EQ(run("has", run.rid_args(rid, ",\"key\":\"other\"")).text, "false");
  ASSERT_TRUE(run("reset", run.rid_args(rid)).ok);
  EXPECT_EQ(run.get(rid, "includeExtras")["value"], true);
  EXPECT_EQ(run("length", run.rid_args(rid)).text, "1");
  ASSERT_TRUE(run("clear", run.rid_args(rid)).ok);
  // autoSave also applies to `clear`, so the file now holds an empty object rather than being
  // removed.
  EXPECT_EQ(Json::parse(read_file(file())), Json::object());
}

TEST_F(StoreTest, LoadingTwiceSharesOneStore) {
  AppRun run(dir_.path());
  uint32_t rid = run.load();
  EXPECT_EQ(run.load(), rid);
  EXPECT_EQ(run("get_store", "{\"path\":\".settings.dat\"}").text, std::to_string(rid));
  // get_store only looks among loaded stores; it does not load the path it is given.
  EXPECT_EQ(run("get_store", "{\"path\":\"other.dat\"}").text, "null");
}

TEST_F(StoreTest, ABrokenFileIsRefusedAndLeftAsItIs) {
  // The text breaks off inside `true`, so it does not parse. Even with autoSave on the file stays
  // unchanged, because a failed load adds no store that could write to it.
  dir_.write("data/com.quell.stone/.settings.dat", "{\"darkMode\": tru");
  AppRun run(dir_.path());
  Answer a = run("load", "{\"path\":\".settings.dat\",\"options\":{\"autoSave\":true}}");
  EXPECT_EQ(a.error, "failed to load store .settings.dat: the file is not a JSON object");
  EXPECT_EQ(read_file(file()), "{\"darkMode\": tru");
}

TEST_F(StoreTest, AFailedSaveIsReported) {
  AppRun run(dir_.path());
  // This load succeeds because a missing file is no error. It writes nothing either, so "data"
  // does not exist yet and can be created as a plain file below.
  uint32_t rid = run.load();
  // The data folder's parent became a file: the folder cannot be made.
  dir_.write("data", "not a folder");
  Answer a = run("set", run.rid_args(rid, ",\"key\":\"k\",\"value\":1"));
  // 20 is ENOTDIR on Linux: a path component that should be a folder is a file.
  EXPECT_EQ(a.error, "failed to save store .settings.dat: Not a directory (os error 20)");
}

TEST_F(StoreTest, PathsAndHandlesAreChecked) {
  AppRun run(dir_.path());
  // Each refusal of the path check is reached: ".." in the first and third, the leading slash in
  // the second, the empty path in the fourth. "./x" fails the length comparison, with 2 kept
  // characters against 3 + 1.
  for (const char* path : {"../outside.dat", "/etc/passwd", "a/../../b", "", "./x"}) {
    SCOPED_TRACE(path);
    Answer a = run("load", "{\"path\":" + Json(path).dump() + "}");
    EXPECT_EQ(a.error, "store path must be a relative path inside the data folder: " + std::string(path));
  }
  // A subfolder is allowed and need not exist yet, since only a save creates it.
  EXPECT_TRUE(run("load", "{\"path\":\"stores/sorter.dat\"}").ok);
  EXPECT_EQ(run("get", "{\"rid\":77,\"key\":\"k\"}").error, "resource id 77 is invalid");
  uint32_t rid = run.load();
  // `value` is read last, after `rid` and `key` were accepted, so this is the error that shows.
  EXPECT_EQ(run("set", run.rid_args(rid, ",\"key\":\"k\"")).error,
            "invalid args `value` for command `set`: missing required key value");
}

}  // namespace
}  // namespace quell::shell::plugins
