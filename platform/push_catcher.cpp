/*
 * Carries the device token from a token source into the page. did_finish_launching formats the
 * token and starts a chain of attempts; each one looks up the web view, evaluates the script, and
 * either ends on "SUCCESS" or schedules the next attempt through the environment. The pending
 * callbacks share ownership of that environment, so it lives as long as the chain does.
 */
#include "platform/push_catcher.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace quell::platform {
namespace {

std::atomic<bool> g_injected{false};

class EnvironmentTokenSource : public PushTokenSource {
 public:
  std::optional<std::vector<uint8_t>> device_token() override {
    const char* hex = std::getenv("QUELLSTONE_TEST_PUSH_TOKEN");
    if (!hex || !*hex) return std::nullopt;
    std::vector<uint8_t> bytes;
    std::string text = hex;
    // The loop below reads two characters per byte, so "abc" is refused as a whole.
    if (text.size() % 2 != 0) return std::nullopt;
    for (size_t i = 0; i < text.size(); i += 2) {
      char* end = nullptr;
      std::string pair = text.substr(i, 2);
      long v = std::strtol(pair.c_str(), &end, 16);
      // strtol leaves end at the first character it cannot use: "1g" stops at the g, and the whole
      // token is refused rather than one byte dropped.
      if (!end || *end) return std::nullopt;
      bytes.push_back(static_cast<uint8_t>(v));
    }
    return bytes;
  }
};

}  // namespace

void PushCatcher::inject() { g_injected.store(true); }

bool PushCatcher::injected() { return g_injected.load(); }

std::string PushCatcher::format_device_token(const std::vector<uint8_t>& token) {
  static const char* digits = "0123456789abcdef";
  std::string text;
  text.reserve(token.size() * 2);
  for (uint8_t b : token) {
    // High half first: 0x0a gives "0a".
    text += digits[b >> 4];
    text += digits[b & 0xF];
  }
  return text;
}

std::string PushCatcher::token_script(const std::string& token_text) {
  // The bare strings 'SUCCESS' and 'WAIT' are the script's completion value. The token text goes
  // between single quotes unescaped, which suits the hexadecimal digits from format_device_token.
  return "try {\n    if (window.location.href.indexOf('about:blank') === -1) {\n        "
         "window.localStorage.setItem('APNS_TOKEN', '" +
         token_text +
         "');\n        window.dispatchEvent(new CustomEvent('apns-token'));\n        'SUCCESS';\n    } else {\n"
         "        'WAIT';\n    }\n} catch(e) { 'WAIT'; }";
}

void PushCatcher::inject_token_into_web_view(const std::string& token_text, int attempts_left,
                                             std::shared_ptr<HandOverEnvironment> env) {
  // The count includes the present attempt, so a last failed attempt still schedules a call, which
  // ends here with 0 left.
  if (attempts_left < 1) return;
  auto retry = [token_text, attempts_left, env] {
    env->after(kRetryInterval, [token_text, attempts_left, env] {
      inject_token_into_web_view(token_text, attempts_left - 1, env);
    });
  };
  // Looked up anew on each attempt, because the view may appear between two of them.
  ScriptEvaluator* web_view = env->find_web_view ? env->find_web_view() : nullptr;
  if (!web_view) return retry();
  web_view->evaluate(token_script(token_text), [env, retry](std::optional<std::string> result) {
    // An evaluation error arrives as nullopt and is retried just like "WAIT".
    if (result && *result == "SUCCESS") {
      env->console("✅ Token etched!");
      return;
    }
    retry();
  });
}

void PushCatcher::did_finish_launching(PushTokenSource& source, HandOverEnvironment env) {
  auto token = source.device_token();
  if (!token) return;
  inject_token_into_web_view(format_device_token(*token), kAttempts,
                             std::make_shared<HandOverEnvironment>(std::move(env)));
}

std::unique_ptr<PushTokenSource> make_platform_token_source() { return std::make_unique<EnvironmentTokenSource>(); }

}  // namespace quell::platform
