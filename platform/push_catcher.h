#pragma once
// Hands the push-notification device token to the page: writes it into the
// page's local storage under "APNS_TOKEN" and fires the window event
// "apns-token", retrying while the page is still loading.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quell::platform {

// Evaluates a script in the shown web view and reports its completion value
// (nullopt for no value or an evaluation error). Main thread only.
class ScriptEvaluator {
 public:
  virtual ~ScriptEvaluator() = default;
  virtual void evaluate(const std::string& script, std::function<void(std::optional<std::string>)> done) = 0;
};

// Where the device token comes from. This platform has no push service;
// tests supply a token (QUELLSTONE_TEST_PUSH_TOKEN, hexadecimal bytes).
class PushTokenSource {
 public:
  virtual ~PushTokenSource() = default;
  // The device token, or nullopt when the platform delivers none.
  virtual std::optional<std::vector<uint8_t>> device_token() = 0;
};

// What one hand-over needs of the platform; replaced in tests.
struct HandOverEnvironment {
  // The first web view of the first window, or null when none exists yet.
  std::function<ScriptEvaluator*()> find_web_view;
  // Runs `task` on the main thread after `delay`.
  std::function<void(std::chrono::milliseconds delay, std::function<void()> task)> after;
  // One console line.
  std::function<void(const std::string&)> console;
};

class PushCatcher {
 public:
  // Called once by the program entry before the native core starts:
  // registers for the launch-finished notification.
  static void inject();

  // The launch-finished notification (sent by the shell once the window and
  // the setup step are done): takes the token from `source` and starts the
  // hand-over when there is one.
  static void did_finish_launching(PushTokenSource& source, HandOverEnvironment env);

  // Every byte as two lower-case hexadecimal digits, no separator.
  static std::string format_device_token(const std::vector<uint8_t>& token);

  // The script that stores the token and fires "apns-token"; its completion
  // value is "SUCCESS" once the page has loaded, else "WAIT".
  static std::string token_script(const std::string& token_text);

  // One attempt; retries 1.0 s after a failed one while attempts remain.
  static void inject_token_into_web_view(const std::string& token_text, int attempts_left,
                                         std::shared_ptr<HandOverEnvironment> env);

  static constexpr int kAttempts = 15;
  static constexpr std::chrono::milliseconds kRetryInterval{1000};

  // Whether inject registered the observer (start-up order check).
  static bool injected();
};

// The token source of this platform: QUELLSTONE_TEST_PUSH_TOKEN when set.
std::unique_ptr<PushTokenSource> make_platform_token_source();

}  // namespace quell::platform
