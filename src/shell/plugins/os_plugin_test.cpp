/*
 * Checks three small plug-ins by calling their commands and comparing the JSON or the error text
 * that comes back. The os tests also hold the page script against the same facts, since the page
 * may read either.
 */
#include "shell/plugins/os_plugin.h"

#include <gtest/gtest.h>

#include "shell/plugins/app_area.h"
#include "shell/plugins/auth_session_plugin.h"
#include "shell/plugins/plugin_test_support.h"

namespace quell::shell::plugins {
namespace {

using testing::call;

TEST(OsPlugin, AnswersTheFactsItsPageScriptHolds) {
  OsFacts facts;
  facts.arch = "x86_64";
  // The quotes are there to test escaping: the value must come back whole from the command and
  // appear as \" inside the script.
  facts.version = "6.1.0-\"quoted\"";
  facts.locale = "en-US";
  OsPlugin os(facts);
  AppHandle app = std::make_shared<App>();
  // `text` is the raw JSON answer, hence the inner quotes; value() further down gives the decoded
  // value.
  EXPECT_EQ(call(os, "os_type", "{}", app).text, "\"linux\"");
  EXPECT_EQ(call(os, "platform", "{}", app).text, "\"linux\"");
  EXPECT_EQ(call(os, "family", "{}", app).text, "\"unix\"");
  EXPECT_EQ(call(os, "arch", "{}", app).text, "\"x86_64\"");
  EXPECT_EQ(call(os, "version", "{}", app).value(), "6.1.0-\"quoted\"");
  EXPECT_EQ(call(os, "exe_extension", "{}", app).text, "\"\"");
  EXPECT_EQ(call(os, "locale", "{}", app).text, "\"en-US\"");
  std::string script = os.page_script();
  EXPECT_NE(script.find("'__QUELL_OS__'"), std::string::npos);
  EXPECT_NE(script.find("\"type\":\"linux\""), std::string::npos);
  EXPECT_NE(script.find(R"("version":"6.1.0-\"quoted\"")"), std::string::npos);
}

// Covers both cut characters, "." and "@", a tag with no region, and the names that stand for no
// language.
TEST(OsPlugin, LocaleTags) {
  EXPECT_EQ(locale_tag("en_US.UTF-8"), "en-US");
  EXPECT_EQ(locale_tag("de_DE@euro"), "de-DE");
  EXPECT_EQ(locale_tag("fr"), "fr");
  EXPECT_EQ(locale_tag("C.UTF-8"), std::nullopt);
  EXPECT_EQ(locale_tag("POSIX"), std::nullopt);
  EXPECT_EQ(locale_tag(""), std::nullopt);
}

TEST(AuthSession, StartIsNotAvailableHere) {
  AuthSessionPlugin auth;
  AppHandle app = std::make_shared<App>();
  // The arguments here are complete, so the platform refusal is the only thing left to report.
  EXPECT_EQ(call(auth, "start", R"({"authUrl":"https://notify.example/auth/google?user=m1","callbackUrlScheme":"hdlhelper"})", app).error,
            "auth-session is not available on this platform");
  // A missing key is reported ahead of the platform refusal, which shows that the arguments are
  // read first.
  EXPECT_EQ(call(auth, "start", R"({"callbackUrlScheme":"hdlhelper"})", app).error,
            "invalid args `authUrl` for command `start`: missing required key authUrl");
}

TEST(AppArea, AnswersTheIdentity) {
  AppArea area(AppIdentity{"Quellstone", "com.quell.stone", "4.2.0"});
  AppHandle app = std::make_shared<App>();
  EXPECT_EQ(call(area, "version", "{}", app).text, "\"4.2.0\"");
  EXPECT_EQ(call(area, "name", "{}", app).text, "\"Quellstone\"");
  EXPECT_EQ(call(area, "identifier", "{}", app).text, "\"com.quell.stone\"");
  // A JSON null is a successful answer here, unlike the rejection that "hide" gets below.
  EXPECT_EQ(call(area, "bundle_type", "{}", app).text, "null");
  EXPECT_EQ(call(area, "hide", "{}", app).error, "plugin app has no command hide");
}

}  // namespace
}  // namespace quell::shell::plugins
