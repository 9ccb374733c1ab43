// The shared road of a page call: key, sender check, plug-in admission,
// event commands and the not-found answer.
#include "shell/invoke.h"

#include <gtest/gtest.h>

#include <set>

#include "shell/page_bridge.h"
#include "tests/support/recording_resolver.h"

namespace quell::shell {
namespace {

using testing::RecordingResolver;

// Must equal the page origin that a new App starts with: the fixture sets none, and the accepted
// calls below depend on the match.
constexpr const char* kOrigin = "app://localhost";

// Grants exactly the listed keys to window "main" from local pages.
class ListedGrants : public Admission {
 public:
  explicit ListedGrants(std::set<std::string> keys) : keys_(std::move(keys)) {}
  Status admit(const Caller& caller, std::string_view key) const override {
    // All three conditions are needed. The refusal uses the same text as the Invoker's own sender
    // check, so tests can expect one wording for both.
    if (caller.window == "main" && caller.origin_is_local && keys_.count(std::string(key))) return {};
    return Error{not_allowed_text(key)};
  }

 private:
  std::set<std::string> keys_;
};

// A plug-in or core area that records what reached it and answers null.
class RecordingPlugin : public Plugin {
 public:
  // The vector is borrowed, not owned, and must outlive this object.
  explicit RecordingPlugin(std::string id, std::vector<std::string>* seen) : id_(std::move(id)), seen_(seen) {}
  std::string_view id() const override { return id_; }
  void handle(std::string_view command, CommandRequest&& request) override {
    // Gives entries such as dialog:message:{"message":"hi"}, with "bytes" in the last place when
    // the call carried no arguments.
    seen_->push_back(id_ + ":" + std::string(command) + ":" + (request.args ? request.args->dump() : "bytes"));
    // Answering at once is what lets Fixture::call count the answers right after invoke returns.
    request.resolver->resolve("null");
  }

 private:
  std::string id_;
  std::vector<std::string>* seen_;
};

// A real Invoker over recorded ends: a dispatcher that knows one command, a registered plug-in
// "dialog" and a core area "app", all writing to the same list. handled is declared before
// invoker, so it is destroyed after the plug-ins that point to it.
struct Fixture {
  std::vector<std::string> handled;  // what the dispatcher and plug-ins saw
  std::shared_ptr<Invoker> invoker;
  std::shared_ptr<ListenerTable> listeners = std::make_shared<ListenerTable>();
  AppHandle app = std::make_shared<App>();

  // The default grants leave out "plugin:event|emit_to" to show a refusal, and include
  // "plugin:menu|new", which nothing here serves, to show that a granted call can still end in not
  // found.
  explicit Fixture(std::set<std::string> grants = {"plugin:event|listen", "plugin:event|unlisten", "plugin:event|emit",
                                                   "plugin:dialog|message", "plugin:app|version",
                                                   "plugin:menu|new"}) {
    auto application = std::make_shared<Application>();
    application->app = app;
    // Captures this, so a Fixture must stay where it was built and not be copied or moved.
    application->handler = [this](CommandRequest&& request) {
      // Returns without touching the resolver, which leaves the not-found rejection to the Invoker
      // as the single answer.
      if (request.name != "get_app_version") return false;
      handled.push_back("dispatch:" + request.name + ":" + request.window);
      request.resolver->resolve("\"619262\"");
      return true;
    };
    application->plugins.push_back(std::make_unique<RecordingPlugin>("dialog", &handled));
    std::vector<std::unique_ptr<Plugin>> areas;
    areas.push_back(std::make_unique<RecordingPlugin>("app", &handled));
    invoker = std::make_shared<Invoker>(application, std::move(areas), std::make_shared<ListedGrants>(grants), "k3y");
  }

  // The defaults describe a call that passes the key and sender checks, so a test spells out just
  // the part it wants to go wrong. The returned resolver holds the answer.
  std::shared_ptr<RecordingResolver> call(const std::string& command, const std::string& args = "{}",
                                          std::string key = "k3y", std::string origin = kOrigin,
                                          std::string window = "main") {
    auto resolver = std::make_shared<RecordingResolver>();
    PageCall page;
    page.command = command;
    // Empty args stand for a raw-bytes body, sent as octet-stream. An empty JSON body, which would
    // read as {}, cannot be sent through this helper.
    read_call_arguments(page, args.empty() ? "application/octet-stream" : "application/json", args);
    page.key = std::move(key);
    page.caller.window = std::move(window);
    page.caller.origin = std::move(origin);
    page.listeners = listeners;
    page.resolver = resolver;
    invoker->invoke(std::move(page));
    // Every test that goes through this helper therefore also checks that its call is answered
    // exactly once, neither left open nor answered twice.
    EXPECT_EQ(resolver->answers(), 1) << command;
    return resolver;
  }
};

TEST(Invoke, AWrongKeyIsRefusedWithoutDispatchAndTheLineOmitsTheKey) {
  Fixture f;
  // Another word, no key, a trailing space and another letter case: the comparison must neither
  // trim nor fold.
  for (std::string key : {"wrong", "", "k3y ", "K3Y"}) {
    ::testing::internal::CaptureStderr();
    auto answer = f.call("get_app_version", "{}", key);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(answer->ok());
    EXPECT_EQ(answer->error(), "Command get_app_version refused: the per-launch key did not match");
    // One newline means one refusal line, so the refusal is logged once and the name did not break
    // it.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.find("k3y"), std::string::npos) << err;
    // An empty string is found at position 0 of any text, so the search below would fail for the
    // empty key.
    if (!key.empty()) {
      EXPECT_EQ(err.find(key), std::string::npos) << err;
    }
  }
  // A plug-in call with a wrong key never reaches its plug-in either.
  f.call("plugin:dialog|message", R"({"message":"hi"})", "nope");
  // Covers the four dispatcher calls and the plug-in call together, as all of them share this
  // fixture.
  EXPECT_TRUE(f.handled.empty());
}

TEST(Invoke, ApplicationCommandsOnlyFromTheOwnPageInWindowMain) {
  struct Case {
    std::string origin, window;
  };
  // The rows are a foreign origin, a missing one, one that merely begins with the right text, and
  // the right origin in another window. The third shows that origins are compared whole, the last
  // that the origin alone is not enough.
  for (const Case& c : std::vector<Case>{{"https://evil.example", "main"},
                                         {"", "main"},
                                         {"app://localhost.evil", "main"},
                                         {kOrigin, "second"}}) {
    // A new fixture for each row, so an entry in handled can come only from that row.
    Fixture f;
    ::testing::internal::CaptureStderr();
    auto answer = f.call("get_app_version", "{}", "k3y", c.origin, c.window);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer->error(), "Command get_app_version not allowed by ACL") << c.origin;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_TRUE(f.handled.empty()) << c.origin;
  }
  Fixture f;
  auto answer = f.call("get_app_version");
  EXPECT_TRUE(answer->ok());
  // The answer is encoded JSON, so the quotes are part of the text.
  EXPECT_EQ(answer->text(), "\"619262\"");
  EXPECT_EQ(f.handled, std::vector<std::string>{"dispatch:get_app_version:main"});
}

TEST(Invoke, TheServedOriginFollowsTheApplicationsPageOrigin) {
  Fixture f;
  // Set after the Invoker was built, which works because invoke reads the page origin on each
  // call. The origin that was accepted before must then be refused.
  f.app->set_page_origin("http://127.0.0.1:4000");
  EXPECT_EQ(f.call("get_app_version", "{}", "k3y", kOrigin)->error(), "Command get_app_version not allowed by ACL");
  EXPECT_TRUE(f.call("get_app_version", "{}", "k3y", "http://127.0.0.1:4000")->ok());
}

TEST(Invoke, UnknownNamesAnswerNotFoundWithTheNameAsSent) {
  Fixture f;
  // Names are matched exactly, so another letter case or a trailing space makes an unknown
  // command, and the error repeats the name unchanged. The empty name gives "Command  not found"
  // with two spaces.
  for (std::string name : {"nope", "GET_APP_VERSION", "get_app_version ", ""}) {
    EXPECT_EQ(f.call(name)->error(), "Command " + name + " not found");
  }
  EXPECT_TRUE(f.handled.empty());
}

TEST(Invoke, PluginCommandsNeedAGrantBeforeThePluginIsLookedUp) {
  Fixture f;
  struct Case {
    std::string key, origin, expected;  // expected error, or "" for admitted
  };
  // "process" has no plug-in and "dialog" has one, yet without a grant both are refused in the
  // same words. Only the granted "menu" call gets as far as the lookup and is answered with not
  // found.
  for (const Case& c : std::vector<Case>{
           {"plugin:process|restart", kOrigin, "Command plugin:process|restart not allowed by ACL"},
           {"plugin:dialog|save", kOrigin, "Command plugin:dialog|save not allowed by ACL"},
           {"plugin:dialog|message", "https://evil.example", "Command plugin:dialog|message not allowed by ACL"},
           {"plugin:menu|new", kOrigin, "Command plugin:menu|new not found"},  // granted, nothing serves it
           {"plugin:dialog|message", kOrigin, ""},
           {"plugin:app|version", kOrigin, ""},
       }) {
    auto answer = f.call(c.key, R"({"message":"hi"})", "k3y", c.origin);
    if (c.expected.empty()) {
      EXPECT_TRUE(answer->ok()) << c.key << " " << answer->text();
    } else {
      EXPECT_EQ(answer->error(), c.expected) << c.key;
    }
  }
  // The two admitted calls arrive in order with their arguments intact, one at the registered
  // plug-in and one at the core area; the four failed calls leave no entry.
  EXPECT_EQ(f.handled, (std::vector<std::string>{R"(dialog:message:{"message":"hi"})", R"(app:version:{"message":"hi"})"}));
}

TEST(Invoke, ListenAnswersListenerIdsAndUnlistenDropsThem) {
  Fixture f;
  auto first = f.call("plugin:event|listen", R"({"event":"upload-log","target":{"kind":"Any"},"handler":11})");
  auto second = f.call("plugin:event|listen", R"({"event":"upload-log","target":{"kind":"Any"},"handler":12})");
  auto other = f.call("plugin:event|listen", R"({"event":"logged-out","target":{"kind":"Any"},"handler":13})");
  ASSERT_TRUE(first->ok() && second->ok() && other->ok());
  // The answer is a bare JSON number, which stoul can read directly.
  uint32_t a = std::stoul(first->text()), b = std::stoul(second->text());
  EXPECT_NE(a, b);
  auto listed = f.listeners->listeners_of("upload-log");
  ASSERT_EQ(listed.size(), 2u);
  // Listeners come back in the order they registered, so index 0 is the first call's.
  EXPECT_EQ(listed[0].id, a);
  EXPECT_EQ(listed[0].handler, 11u);

  // An id under another event name removes nothing.
  EXPECT_EQ(f.call("plugin:event|unlisten", R"({"event":"logged-out","eventId":)" + std::to_string(a) + "}")->text(),
            "null");
  EXPECT_EQ(f.listeners->listeners_of("upload-log").size(), 2u);
  EXPECT_EQ(f.call("plugin:event|unlisten", R"({"event":"upload-log","eventId":)" + std::to_string(a) + "}")->text(),
            "null");
  listed = f.listeners->listeners_of("upload-log");
  ASSERT_EQ(listed.size(), 1u);
  // Removing the first id leaves the other listener of the same event in place.
  EXPECT_EQ(listed[0].id, b);
}

TEST(Invoke, EventCommandArgumentsAreCheckedWithTheBridgesTexts) {
  Fixture f;
  struct Case {
    std::string args, expected;
  };
  // The limits lie around u32: -1 is below it and 4294967296 is one above the largest value,
  // 4294967295. Both are integers and so wrong values, while 1.5 is a wrong type. The last row has
  // empty args and so arrives as raw bytes, which gives its own text instead of a missing key.
  for (const Case& c : std::vector<Case>{
           {R"({"handler":1})", "invalid args `event` for command `listen`: command listen missing required key event"},
           {R"({"event":"a"})", "invalid args `handler` for command `listen`: command listen missing required key handler"},
           {R"({"event":5,"handler":1})", "invalid args `event` for command `listen`: invalid type: integer `5`, expected a string"},
           {R"({"event":"a b","handler":1})",
            "invalid args `event` for command `listen`: invalid value: string \"a b\", expected an event name of "
            "letters, digits, '-', '/', ':' and '_'"},
           {R"({"event":"a","handler":-1})", "invalid args `handler` for command `listen`: invalid value: integer `-1`, expected u32"},
           {R"({"event":"a","handler":4294967296})",
            "invalid args `handler` for command `listen`: invalid value: integer `4294967296`, expected u32"},
           {R"({"event":"a","handler":1.5})",
            "invalid args `handler` for command `listen`: invalid type: floating point `1.5`, expected u32"},
           {"", "invalid args `event` for command `listen`: command listen expected a value for key event but the IPC "
                "call used a bytes payload"},
       }) {
    EXPECT_EQ(f.call("plugin:event|listen", c.args)->error(), c.expected) << c.args;
  }
  // Several rows name the valid event "a" with a bad or missing handler, so this shows that
  // nothing is registered until both arguments have been read.
  EXPECT_TRUE(f.listeners->listeners_of("a").empty());
}

TEST(Invoke, ListenWithoutAnEventChannelIsRefused) {
  Fixture f;
  // call copies this pointer into each PageCall, so clearing it here is enough to send calls
  // without a channel.
  f.listeners = nullptr;
  EXPECT_EQ(f.call("plugin:event|listen", R"({"event":"a","handler":1})")->error(), "the page has no event channel");
  EXPECT_EQ(f.call("plugin:event|unlisten", R"({"event":"a","eventId":1})")->text(), "null");
}

struct RecordingSink : EventSink {
  std::vector<std::pair<std::string, std::string>> seen;
  void deliver(const std::string& event, const std::string& payload) override { seen.emplace_back(event, payload); }
};

TEST(Invoke, EmitFromThePageReachesEverySink) {
  Fixture f;
  auto sink = std::make_shared<RecordingSink>();
  f.app->events().add_sink(sink);
  EXPECT_EQ(f.call("plugin:event|emit", R"({"event":"apns-token","payload":{"token":"ab"}})")->text(), "null");
  EXPECT_EQ(f.call("plugin:event|emit", R"({"event":"logged-out"})")->text(), "null");
  ASSERT_EQ(sink->seen.size(), 2u);
  EXPECT_EQ(sink->seen[0], (std::pair<std::string, std::string>{"apns-token", R"({"token":"ab"})"}));
  // A missing payload is emitted as null, not refused.
  EXPECT_EQ(sink->seen[1], (std::pair<std::string, std::string>{"logged-out", "null"}));
  // Not granted in this fixture: refused before anything is emitted.
  EXPECT_EQ(f.call("plugin:event|emit_to", R"({"event":"x"})")->error(), "Command plugin:event|emit_to not allowed by ACL");
  EXPECT_EQ(sink->seen.size(), 2u);
}

// nested(2) gives "[[]]": the depth counts the arrays, without the object a test puts around them.
std::string nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(Invoke, ABodyThatIsNotJsonIsRefusedWithTheReadersTextAndNeverQuoted) {
  Fixture f;
  struct Case {
    std::string body;
    std::string text;
  };
  // The start {"password":"s3cret is 19 characters long, so the bad byte and the missing quote are
  // both reported at column 20. In the third body the quote, brace and space take columns 20 to
  // 22, which puts the stray x at 23. The last body is well formed and fails on depth alone.
  const std::vector<Case> cases = {
      {"{\"password\":\"s3cret\xff\"}",
       "parse error at line 1, column 20: syntax error while parsing value - invalid string: ill-formed UTF-8 byte"},
      {"{\"password\":\"s3cret",
       "parse error at line 1, column 20: syntax error while parsing value - invalid string: missing closing quote"},
      {"{\"password\":\"s3cret\"} x",
       "parse error at line 1, column 23: syntax error while parsing value - invalid literal; expected end of input"},
      {"{\"event\":\"x\",\"payload\":" + nested(60000) + "}", "JSON nested deeper than 512 levels"},
  };
  for (const auto& c : cases) {
    // One command for each route: the dispatcher, a plug-in and the event commands. All three must
    // refuse an unreadable body with the same text.
    for (std::string command : {"get_app_version", "plugin:dialog|message", "plugin:event|emit"}) {
      auto answer = f.call(command, c.body);
      EXPECT_FALSE(answer->ok());
      EXPECT_EQ(answer->error(), "invalid args for command `" + command + "`: " + c.text);
      // The error gives a position and a reason but none of the body, which may hold a password.
      EXPECT_EQ(answer->error().find("s3cret"), std::string::npos);
    }
  }
  EXPECT_TRUE(f.handled.empty());
  // The unreadable body does not hide a refusal of the sender.
  EXPECT_EQ(f.call("get_app_version", "{", "k3y", "http://evil.example")->error(), not_allowed_text("get_app_version"));
}

TEST(Invoke, DeepValuesUpToTheLimitAreEmittedAndStored) {
  Fixture f;
  auto sink = std::make_shared<RecordingSink>();
  f.app->events().add_sink(sink);
  // The arguments object counts as one level itself, so one array fewer than the limit brings the
  // whole body exactly to it.
  std::string deepest = nested(kMaxJsonDepth - 1);
  EXPECT_EQ(f.call("plugin:event|emit", "{\"event\":\"x\",\"payload\":" + deepest + "}")->text(), "null");
  ASSERT_EQ(sink->seen.size(), 1u);
  EXPECT_EQ(sink->seen[0].second, deepest);
  // One array more puts the body one level over the limit, so it is refused while being read and
  // the sink sees nothing new.
  EXPECT_FALSE(f.call("plugin:event|emit", "{\"event\":\"x\",\"payload\":" + nested(kMaxJsonDepth) + "}")->ok());
  EXPECT_EQ(sink->seen.size(), 1u);
}

TEST(OnceResolver, DeliversTheFirstAnswerOnlyAndNeverLeavesACallHanging) {
  std::vector<std::pair<bool, std::string>> delivered;
  auto record = [&](bool ok, std::string text) { delivered.emplace_back(ok, std::move(text)); };
  {
    // The inner scope runs the destructor before the check below. After an answer it must add
    // nothing, so the late reject, the second resolve and the destruction all leave no entry.
    OnceResolver answered(record);
    answered.resolve("1");
    answered.reject("\"late\"");
    answered.resolve("2");
  }
  { OnceResolver dropped(record); }
  EXPECT_EQ(delivered, (std::vector<std::pair<bool, std::string>>{
                           {true, "1"}, {false, "\"the command ended without an answer\""}}));
}

TEST(EventGrants, AdmitOnlyTheEventCommandsFromTheOwnPage) {
  EventGrants grants;
  Caller own{"main", "main", kOrigin, true};
  // Each key is tried three ways: from the own page, from a foreign origin and from another window
  // with the right origin. Only the first may pass.
  for (const char* key : {"plugin:event|listen", "plugin:event|unlisten", "plugin:event|emit", "plugin:event|emit_to"}) {
    EXPECT_TRUE(grants.admit(own, key).ok()) << key;
    EXPECT_EQ(grants.admit(Caller{"main", "main", "https://evil.example", false}, key).error(),
              not_allowed_text(key));
    EXPECT_FALSE(grants.admit(Caller{"other", "other", kOrigin, true}, key).ok());
  }
  // A longer name, another plug-in and an empty command: sharing the "plugin:event|" prefix does
  // not earn admission.
  for (const char* key : {"plugin:event|listenx", "plugin:shell|execute", "plugin:event|"})
    EXPECT_EQ(grants.admit(own, key).error(), std::string("Command ") + key + " not allowed by ACL");
}

TEST(PageBridge, LaunchKeysAreFreshAndComparedExactly) {
  std::string a = make_launch_key(), b = make_launch_key();
  EXPECT_EQ(a.size(), 32u);
  EXPECT_NE(a, b);
  EXPECT_TRUE(keys_match(a, a));
  EXPECT_FALSE(keys_match(a, b));
  // A 31-character prefix of the right key is no match, so the lengths must agree too.
  EXPECT_FALSE(keys_match(a, a.substr(0, 31)));
  // Two empty keys are equal as text but still do not match, so an Invoker built with an empty
  // launch key refuses every call instead of accepting those that send none.
  EXPECT_FALSE(keys_match("", ""));
}

}  // namespace
}  // namespace quell::shell
