// The scripts the native side evaluates in the page, run in a real script
// engine (Node.js) against a stand-in window: outside text must arrive as
// the same value, never as code.
#include "shell/page_bridge.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "shell/events.h"
#include "tests/support/temp_dir.h"

namespace quell::shell {
namespace {

// Runs `script` after a stand-in window whose callback records its calls,
// then prints JSON.stringify(out) and returns it.
std::string run_in_node(const std::string& script) {
  // ADD_FAILURE records the failure without leaving the function, which still has to return a
  // string; the fatal ASSERT macros work only in functions that return void.
  if (std::system("node --version >/dev/null 2>&1") != 0) {
    ADD_FAILURE() << "node is not on PATH";
    return {};
  }
  testing::TempDir dir;
  // The callback pushes each id and value as a pair. It touches `out` only when called, so `out`
  // may be declared after `window` as long as both come before `script`.
  std::string file = dir.write("page.js",
                               "var window = {__QUELL__: {callback: function (id, value) { out.push([id, value]); }}};\n"
                               "var out = [];\n" +
                                   script + "\nconsole.log(JSON.stringify(out));\n");
  std::string output;
  // Error output joins the result, so a script that does not parse or that throws shows its
  // message in the failed assertion.
  FILE* pipe = popen(("node " + file + " 2>&1").c_str(), "r");
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) output.append(buf, n);
  pclose(pipe);
  return output;
}

// Texts that break a script when joined in raw: line and paragraph
// separators, a closing script tag, quotes, a backslash, an emoji.
const std::string kAwkward = "a\xE2\x80\xA8" "b\xE2\x80\xA9" "c</script>\"');alert(1)//\\ \xF0\x9F\x93\xB7";

// The listener registered for "other" must not show up: only callbacks 7 and 9 run, in the order
// they were registered.
TEST(PageScripts, EventScriptDeliversOutsideTextUnchanged) {
  ListenerTable table;
  uint32_t first = table.listen("upload-log", 7);
  table.listen("other", 8);
  uint32_t second = table.listen("upload-log", 9);
  Json payload = {{"message", kAwkward}, {"log_type", "error"}};
  std::string script = build_event_script("upload-log", payload.dump(), table.listeners_of("upload-log"),
                                          kCallbackFunction);
  std::string out = run_in_node(script);
  // The leading number is the callback id given to listen, while the "id" inside the event is the
  // value listen returned.
  Json expected = Json::array({Json::array({7, {{"event", "upload-log"}, {"payload", payload}, {"id", first}}}),
                               Json::array({9, {{"event", "upload-log"}, {"payload", payload}, {"id", second}}})});
  auto got = parse_json(out);
  ASSERT_TRUE(got) << out;
  // The expected value goes through text as well, so both sides of the comparison are values that
  // came out of a parser.
  EXPECT_EQ(*got, json::parse(expected.dump())) << out;
}

TEST(PageScripts, CallbackScriptSettlesWithTheDecodedValue) {
  // 4294967295 is the largest uint32_t; a signed 32-bit conversion on the way would turn it into
  // -1.
  std::string out = run_in_node(callback_script(4294967295u, Json(kAwkward).dump()) + "\n" +
                                callback_script(3, R"({"list":[1,2.5,null,true]})"));
  auto got = parse_json(out);
  ASSERT_TRUE(got) << out;
  EXPECT_EQ(*got, json::parse(R"([[4294967295,)" + Json(kAwkward).dump() + R"(],[3,{"list":[1,2.5,null,true]}]])"));
}

TEST(PageScripts, StartScriptHandsOverTheValuesAsAFrozenDeletableGlobal) {
  PageStart start{"serve", "0123abcd", "p1", "/ipc/", "/events", Json{{"notification_server_origin", kAwkward}}};
  std::string out = run_in_node(page_start_script(start) +
                                "var init = window.__QUELL_INIT__;\n"
                                "out.push(init.transport, init.key, init.page, init.ipc, init.events,\n"
                                "         init.deployment.notification_server_origin, Object.isFrozen(init),\n"
                                "         Object.keys(window).indexOf('__QUELL_INIT__'));\n"
                                "delete window.__QUELL_INIT__;\n"
                                "out.push(window.__QUELL_INIT__ === undefined);\n");
  auto got = parse_json(out);
  ASSERT_TRUE(got) << out;
  // The first true is Object.isFrozen. The -1 follows from enumerable being false, which hides the
  // name from Object.keys, and the last true shows that delete worked, which needs configurable to
  // be true.
  EXPECT_EQ(*got, json::parse(Json::array({"serve", "0123abcd", "p1", "/ipc/", "/events", kAwkward, true, -1, true})
                                  .dump()));

  // A window has neither a page id nor an events path; both empty strings must reach the page as
  // null.
  PageStart window_start{"window", "k", "", "ipc://localhost/", "", Json::object()};
  got = parse_json(run_in_node(page_start_script(window_start) +
                               "out.push(window.__QUELL_INIT__.page, window.__QUELL_INIT__.events);"));
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, json::parse("[null,null]"));
}

TEST(PageScripts, PageDeploymentCarriesAddressesButNoSecrets) {
  Json page = page_deployment();
  EXPECT_TRUE(page.contains("notification_server_origin"));
  EXPECT_TRUE(page.contains("google_token_endpoint"));
  // Searching the whole dumped text finds a forbidden name at any depth, in a key or in a value.
  std::string text = page.dump();
  for (const char* secret : {"client_secret", "census_api_key", "google_oauth_client", "test_ca_file"})
    EXPECT_EQ(text.find(secret), std::string::npos) << secret;
}

}  // namespace
}  // namespace quell::shell
