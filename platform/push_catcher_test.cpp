/*
 * Drives the token hand-over without a real web view or real waiting. The fake view answers at
 * once from inside evaluate, and the fake clock queues each retry until run_all is called, so a
 * whole chain of attempts runs on the test's own stack. Tests then compare the scripts evaluated,
 * the delays asked for and the console lines.
 */
#include "platform/push_catcher.h"

#include <gtest/gtest.h>

#include <deque>

namespace quell::platform {
namespace {

// A web view whose page answers WAIT for the first `waits` evaluations.
class FakeWebView : public ScriptEvaluator {
 public:
  explicit FakeWebView(int waits) : waits_(waits) {}
  void evaluate(const std::string& script, std::function<void(std::optional<std::string>)> done) override {
    scripts.push_back(script);
    // The script is stored first, so the size is the number of this evaluation: with waits_ 3,
    // calls 1 to 3 answer WAIT and call 4 SUCCESS.
    done(static_cast<int>(scripts.size()) <= waits_ ? std::optional<std::string>("WAIT")
                                                    : std::optional<std::string>("SUCCESS"));
  }
  std::vector<std::string> scripts;

 private:
  int waits_;
};

// A clock that runs delayed tasks when the test advances it.
struct FakeClock {
  std::deque<std::pair<std::chrono::milliseconds, std::function<void()>>> pending;
  // Keeps every delay asked for, even after its task has left the queue.
  std::vector<std::chrono::milliseconds> delays;
  void run_all() {
    while (!pending.empty()) {
      // The task is moved out and popped before it runs, because it may queue the next retry. The
      // loop goes on until a task adds no more.
      auto task = std::move(pending.front().second);
      pending.pop_front();
      task();
    }
  }
};

// The environment refers to the clock and the console list by reference, so both must outlive it
// and any task still queued.
std::shared_ptr<HandOverEnvironment> environment(ScriptEvaluator* view, FakeClock& clock,
                                                 std::vector<std::string>& console) {
  auto env = std::make_shared<HandOverEnvironment>();
  env->find_web_view = [view] { return view; };
  env->after = [&clock](std::chrono::milliseconds d, std::function<void()> t) {
    clock.delays.push_back(d);
    clock.pending.emplace_back(d, std::move(t));
  };
  env->console = [&console](const std::string& line) { console.push_back(line); };
  return env;
}

TEST(DeviceToken, EveryByteIsTwoLowerCaseDigits) {
  EXPECT_EQ(PushCatcher::format_device_token({0x00, 0x0a, 0xff, 0x10}), "000aff10");
  std::vector<uint8_t> token(32, 0xAB);
  // A token of 32 bytes gives 64 digits.
  EXPECT_EQ(PushCatcher::format_device_token(token).size(), 64u);
}

TEST(TokenScript, IsTheExactHandOverScript) {
  EXPECT_EQ(PushCatcher::token_script("ab12"),
            "try {\n    if (window.location.href.indexOf('about:blank') === -1) {\n        "
            "window.localStorage.setItem('APNS_TOKEN', 'ab12');\n        "
            "window.dispatchEvent(new CustomEvent('apns-token'));\n        'SUCCESS';\n    } else {\n        "
            "'WAIT';\n    }\n} catch(e) { 'WAIT'; }");
}

TEST(HandOver, WaitsThenSucceedsOnce) {
  FakeWebView view(3);
  FakeClock clock;
  std::vector<std::string> console;
  PushCatcher::inject_token_into_web_view("ab", PushCatcher::kAttempts, environment(&view, clock, console));
  clock.run_all();
  EXPECT_EQ(view.scripts.size(), 4u);
  // Three WAIT answers ask for three delays; the fourth evaluation succeeds and asks for none.
  EXPECT_EQ(clock.delays, std::vector<std::chrono::milliseconds>(3, std::chrono::milliseconds(1000)));
  EXPECT_EQ(console, std::vector<std::string>{"✅ Token etched!"});
}

TEST(HandOver, StopsAfterFifteenAttemptsSilently) {
  // Far more waits than attempts, so the chain can end only by running out.
  FakeWebView view(1000);
  FakeClock clock;
  std::vector<std::string> console;
  PushCatcher::inject_token_into_web_view("ab", PushCatcher::kAttempts, environment(&view, clock, console));
  clock.run_all();
  EXPECT_EQ(view.scripts.size(), 15u);
  EXPECT_TRUE(console.empty());
}

TEST(HandOver, NoWebViewYetRetriesWithoutEvaluating) {
  FakeClock clock;
  std::vector<std::string> console;
  PushCatcher::inject_token_into_web_view("ab", 2, environment(nullptr, clock, console));
  clock.run_all();
  // The attempts with 2 and 1 left each schedule a retry; the call with 0 left returns before it
  // looks for a view.
  EXPECT_EQ(clock.delays.size(), 2u);
  EXPECT_TRUE(console.empty());
}

TEST(HandOver, NoTokenFromThePlatformStartsNothing) {
  // The source reads the variable when asked, so clearing it here is enough even if the
  // surrounding environment sets it.
  unsetenv("QUELLSTONE_TEST_PUSH_TOKEN");
  FakeClock clock;
  std::vector<std::string> console;
  auto source = make_platform_token_source();
  PushCatcher::did_finish_launching(*source, *environment(nullptr, clock, console));
  EXPECT_TRUE(clock.pending.empty());
}

}  // namespace
}  // namespace quell::platform
