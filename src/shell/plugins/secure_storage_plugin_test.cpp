/*
 * Runs the secure-storage plug-in's commands through the call() helper, which waits for the answer
 * from the blocking pool. A memory store covers the normal path and the argument checks, and a
 * store that fails each operation covers error reporting. No secret service is needed.
 */
#include "shell/plugins/secure_storage_plugin.h"

#include <gtest/gtest.h>

#include "shell/plugins/plugin_test_support.h"

namespace quell::shell::plugins {
namespace {

using testing::call;

TEST(SecureStorage, SavesReadsAndDeletesByAccount) {
  SecureStoragePlugin plugin(std::make_unique<MemorySecretStore>());
  AppHandle app = std::make_shared<App>();
  EXPECT_EQ(call(plugin, "read", R"({"account":"ftp:jo@ftp.example"})", app).text, "null");
  // The password contains an escaped quote, so the read below also checks that decoding and
  // encoding the JSON bring back the same characters.
  ASSERT_TRUE(call(plugin, "save", R"({"account":"ftp:jo@ftp.example","password":"s3cr\"et"})", app).ok);
  ASSERT_TRUE(call(plugin, "save", R"({"account":"ftp:al@ftp.example","password":"other"})", app).ok);
  EXPECT_EQ(call(plugin, "read", R"({"account":"ftp:jo@ftp.example"})", app).value(), "s3cr\"et");
  ASSERT_TRUE(call(plugin, "save", R"({"account":"ftp:jo@ftp.example","password":"changed"})", app).ok);
  EXPECT_EQ(call(plugin, "read", R"({"account":"ftp:jo@ftp.example"})", app).value(), "changed");
  ASSERT_TRUE(call(plugin, "delete", R"({"account":"ftp:jo@ftp.example"})", app).ok);
  // The second delete finds nothing and must still succeed.
  ASSERT_TRUE(call(plugin, "delete", R"({"account":"ftp:jo@ftp.example"})", app).ok);
  EXPECT_EQ(call(plugin, "read", R"({"account":"ftp:jo@ftp.example"})", app).text, "null");
  // The other account's secret must survive both the overwrite and the deletes.
  EXPECT_EQ(call(plugin, "read", R"({"account":"ftp:al@ftp.example"})", app).value(), "other");
}

TEST(SecureStorage, RejectionsNeverShowTheSecret) {
  SecureStoragePlugin plugin(std::make_unique<MemorySecretStore>());
  AppHandle app = std::make_shared<App>();
  EXPECT_EQ(call(plugin, "save", R"({"account":"","password":"hunter2"})", app).error,
            "invalid args `account` for command `save`: expected a name");
  // The password is wrapped in a list to force a type error; the message may name the type it
  // found but not the content.
  std::string typed = call(plugin, "save", R"({"account":"a","password":["hunter2"]})", app).error;
  EXPECT_EQ(typed, "invalid args `password` for command `save`: expected a string, found array");
  EXPECT_EQ(call(plugin, "list", R"({})", app).error, "plugin secure-storage has no command list");
}

// A store that fails, as the secret service does without a session bus.
class BrokenStore : public SecretStore {
 public:
  Status save(const std::string&, const std::string&) override { return Error{"secure storage failed: no bus"}; }
  Outcome<std::optional<std::string>> read(const std::string&) override { return Error{"secure storage failed: no bus"}; }
  Status remove(const std::string&) override { return Error{"secure storage failed: no bus"}; }
};

TEST(SecureStorage, BackendFailuresReachThePage) {
  SecureStoragePlugin plugin(std::make_unique<BrokenStore>());
  AppHandle app = std::make_shared<App>();
  // One argument text serves all three commands, since read and delete do not look at the
  // password. The store's text must arrive unchanged, with no prefix added.
  for (const char* command : {"save", "read", "delete"})
    EXPECT_EQ(call(plugin, command, R"({"account":"a","password":"p"})", app).error, "secure storage failed: no bus");
}

}  // namespace
}  // namespace quell::shell::plugins
