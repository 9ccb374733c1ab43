// Who the serve-mode server admits, and what it adds to the served page.
#include "shell/serve/serve_gate.h"

#include <gtest/gtest.h>

#include "shell/serve/serve_server.h"

namespace quell::shell::serve {
namespace {

using Verdict = ServeGate::Verdict;

// The gate compares these as text. kCookie must repeat kSession after the cookie name, or the
// cases that expect admission fail.
constexpr const char* kToken = "0123456789abcdef0123456789abcdef";
constexpr const char* kSession = "feedfacefeedfacefeedfacefeedface";
constexpr const char* kCookie = "quell_session=feedfacefeedfacefeedfacefeedface";

TEST(ServeGate, ScreensHostOriginAndSession) {
  struct Case {
    const char* what;
    ServeGate::Request request;
    Verdict expected;
  };
  // Each refused row departs from an admissible request in one respect, so its verdict points to
  // one check. The Host rows still carry the valid cookie, which shows that a session does not
  // make up for a wrong Host. The localhost rows show that the name is accepted as Host but not as
  // Origin.
  const std::vector<Case> cases = {
      {"page with cookie", {"/", "127.0.0.1:4100", std::nullopt, kCookie}, Verdict::kAdmitted},
      {"localhost name", {"/ipc/x", "localhost:4100", "http://127.0.0.1:4100", kCookie}, Verdict::kAdmitted},
      {"cookie among others", {"/", "127.0.0.1:4100", std::nullopt, "a=1; quell_session=feedfacefeedfacefeedfacefeedface; b=2"},
       Verdict::kAdmitted},
      {"foreign host", {"/", "evil.example:4100", std::nullopt, kCookie}, Verdict::kWrongHost},
      {"host without port", {"/", "127.0.0.1", std::nullopt, kCookie}, Verdict::kWrongHost},
      {"other port", {"/", "127.0.0.1:4101", std::nullopt, kCookie}, Verdict::kWrongHost},
      {"host with suffix", {"/", "127.0.0.1:41000", std::nullopt, kCookie}, Verdict::kWrongHost},
      {"foreign origin", {"/ipc/x", "127.0.0.1:4100", "http://evil.example", kCookie}, Verdict::kForeignOrigin},
      {"localhost origin", {"/ipc/x", "127.0.0.1:4100", "http://localhost:4100", kCookie}, Verdict::kForeignOrigin},
      {"null origin", {"/ipc/x", "127.0.0.1:4100", "null", kCookie}, Verdict::kForeignOrigin},
      {"https origin", {"/ipc/x", "127.0.0.1:4100", "https://127.0.0.1:4100", kCookie}, Verdict::kForeignOrigin},
      {"no cookie", {"/", "127.0.0.1:4100", std::nullopt, std::nullopt}, Verdict::kNoSession},
      {"wrong cookie", {"/", "127.0.0.1:4100", std::nullopt, "quell_session=feedface"}, Verdict::kNoSession},
      {"cookie of another name", {"/", "127.0.0.1:4100", std::nullopt, "session=feedfacefeedfacefeedfacefeedface"},
       Verdict::kNoSession},
      {"wrong token", {"/?token=00", "127.0.0.1:4100", std::nullopt, std::nullopt}, Verdict::kNoSession},
      {"token off the root", {"/index.html?token=0123456789abcdef0123456789abcdef", "127.0.0.1:4100", std::nullopt,
                              std::nullopt},
       Verdict::kNoSession},
      {"token again with cookie", {"/?token=whatever", "127.0.0.1:4100", std::nullopt, kCookie}, Verdict::kHasSession},
  };
  // Every row gets a new gate, so a token spent by one row could not change the verdict of the
  // next.
  for (const Case& c : cases) {
    ServeGate gate(4100, kToken, kSession);
    EXPECT_EQ(gate.check(c.request), c.expected) << c.what;
  }
}

// The calls share one gate and depend on their order: refused for its Host, exchanged, then
// refused because the token is spent.
TEST(ServeGate, TheTokenIsExchangedOnce) {
  ServeGate gate(4100, kToken, kSession);
  ServeGate::Request request{"/?token=0123456789abcdef0123456789abcdef", "127.0.0.1:4100", std::nullopt, std::nullopt};
  // A wrong Host does not spend it.
  EXPECT_EQ(gate.check({request.target, "evil.example:4100", std::nullopt, std::nullopt}), Verdict::kWrongHost);
  EXPECT_EQ(gate.check(request), Verdict::kExchanged);
  // The same request without the cookie now fails, as the first exchange set the spent flag.
  EXPECT_EQ(gate.check(request), Verdict::kNoSession);
  EXPECT_EQ(gate.session_cookie(), std::string(kCookie) + "; HttpOnly; SameSite=Strict; Path=/");
  EXPECT_EQ(gate.address(), std::string("http://127.0.0.1:4100/?token=") + kToken);
  EXPECT_EQ(gate.origin(), "http://127.0.0.1:4100");
}

TEST(ServeGate, ReadsQueriesAndCookies) {
  // The cases cover decoding ("a%20b" becomes "a b"), a key that is only a prefix of another name,
  // a key without '=', and a '?' inside the fragment.
  EXPECT_EQ(query_value("/events?page=ab12", "page"), "ab12");
  EXPECT_EQ(query_value("/x?a=1&page=a%20b#frag", "page"), "a b");
  EXPECT_EQ(query_value("/x?pages=1", "page"), std::nullopt);
  EXPECT_EQ(query_value("/x?page", "page"), "");
  EXPECT_EQ(query_value("/x#?page=1", "page"), std::nullopt);
  EXPECT_EQ(target_path("/events?page=1"), "/events");
  // Blanks around the name and the value are trimmed, so " a = 1 " reads as "1".
  EXPECT_EQ(cookie_value(" a = 1 ;b=2", "a"), "1");
  EXPECT_EQ(cookie_value("ab=1", "a"), std::nullopt);
  EXPECT_EQ(cookie_value("", "a"), std::nullopt);
}

// The tag goes right behind the '>' of the opening head tag, attributes included, and so ahead of
// the module script. A page without a head gets it at the very start.
TEST(ServedPage, GetsTheStartScriptFirstInItsHead) {
  EXPECT_EQ(with_start_script("<html><head lang=\"x\"><script type=\"module\" src=\"/a.js\"></script></head></html>"),
            "<html><head lang=\"x\"><script src=\"/__quell/init.js\"></script><script type=\"module\" "
            "src=\"/a.js\"></script></head></html>");
  EXPECT_EQ(with_start_script("<p>bare</p>"), "<script src=\"/__quell/init.js\"></script><p>bare</p>");
}

TEST(ServedPage, PolicyAdmitsTheOwnServerAndSocket) {
  // The existing connect-src already lists 'self', so only the socket address is added and the
  // order of the configured sources stays.
  std::vector<CspDirective> configured = {{"default-src", {"'self'"}}, {"connect-src", {"'self'", "ipc:"}}};
  auto policy = serve_policy(configured, 4100);
  ASSERT_EQ(policy.size(), 2u);
  EXPECT_EQ(policy[1].second, (std::vector<std::string>{"'self'", "ipc:", "ws://127.0.0.1:4100"}));
  // Without a connect-src one is appended with both sources, after the directives that were
  // configured.
  auto created = serve_policy({{"default-src", {"'self'"}}}, 7);
  ASSERT_EQ(created.size(), 2u);
  EXPECT_EQ(created[1], (CspDirective{"connect-src", {"'self'", "ws://127.0.0.1:7"}}));
}

}  // namespace
}  // namespace quell::shell::serve
