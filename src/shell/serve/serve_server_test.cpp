// The serve-mode server over real HTTP on loopback: admission is decided
// from the header block alone, malformed requests get a status and the
// connection ends, and a body is read only for an admitted route.
#include "shell/serve/serve_server.h"

#include <gtest/gtest.h>

#include <future>

#include "shell/main_thread.h"
#include "shell/page_bridge.h"
#include "tests/support/raw_http_client.h"

namespace quell::shell::serve {
namespace {

using testing::RawHttpClient;

// Admits no plug-in command; the application's commands need no grant.
class NoGrants : public Admission {
 public:
  Status admit(const Caller&, std::string_view key) const override { return Error{not_allowed_text(key)}; }
};

// Holds one running server and the credentials of one page session. The printed token works once,
// so the constructor spends it and keeps the cookie for all later requests.
struct Served {
  std::unique_ptr<ServeServer> server;
  std::string cookie;  // "quell_session=…"
  std::string key;

  Served() {
    // Whichever thread builds this becomes the main thread, and call_pumping() has to run on that
    // same thread.
    mark_main_thread();
    auto application = std::make_shared<Application>();
    application->app = std::make_shared<App>();
    // Accepts any command name and answers with the call's own arguments, serialized again, or
    // with the JSON text "bytes" when there are none.
    application->handler = [](CommandRequest&& request) {
      request.resolver->resolve(request.args ? encode_lossy(Json::parse(request.args->dump())) : "\"bytes\"");
      return true;
    };
    // The invoker gets this key here; command calls must repeat it in Quell-Invoke-Key.
    key = make_launch_key();
    auto invoker = std::make_shared<Invoker>(application, std::vector<std::unique_ptr<Plugin>>{},
                                             std::make_shared<NoGrants>(), key);
    auto started = ServeServer::start(invoker, std::make_shared<AppContext>(), ServeOptions{});
    EXPECT_TRUE(started) << (started ? "" : started.error());
    server = std::move(*started);
    // The system picks the port, so the origin is known only after the start.
    application->app->set_page_origin(server->origin());
    // Exchange the printed token for the session cookie, as a browser does.
    std::string address = server->address();
    RawHttpClient client(server->port());
    // Cutting the origin off the address leaves the request target, such as /?token=T. Nothing
    // pumps the main loop here; the server's own thread answers.
    auto answer = client.exchange("GET " + address.substr(server->origin().size()) + " HTTP/1.1\r\n" + host() +
                                  "\r\n");
    EXPECT_TRUE(answer && answer->result_int() == 303);
    if (answer) {
      std::string set_cookie(answer->at(boost::beast::http::field::set_cookie));
      // Drops the cookie's attributes: "a=b; Path=/" becomes "a=b".
      cookie = set_cookie.substr(0, set_cookie.find(';'));
    }
  }

  std::string host() const { return "Host: 127.0.0.1:" + std::to_string(server->port()) + "\r\n"; }
  // Leaves out the blank line that ends a header block, so that a case can append further headers.
  std::string page() const { return host() + "Origin: " + server->origin() + "\r\nCookie: " + cookie + "\r\n"; }
};

Served& served() {
  static Served instance;
  return instance;
}

// Sends `raw` and reads the answer while the main loop runs the commands.
std::optional<RawHttpClient::Response> call_pumping(RawHttpClient& client, const std::string& raw) {
  // The exchange blocks, so it gets its own thread and leaves this one free to run the command.
  // Without the pump, a command handed to the main thread would never be answered.
  auto answer = std::async(std::launch::async, [&] { return client.exchange(raw); });
  pump_main_until([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000);
  // Waits for the exchange to end, which keeps the captured references valid for as long as the
  // thread uses them.
  return answer.get();
}

struct Case {
  const char* name;
  std::string raw;  // a header block (and body) without the final answer read
  unsigned status;
  // True expects the server to end the connection after its answer; false checks nothing about it.
  bool closes;
};

// Opens a new connection for each case, so one that gets closed cannot disturb the next. A missing
// answer ends the whole run of cases.
void check(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawHttpClient client(served().server->port());
    auto r = call_pumping(client, c.raw);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->result_int(), c.status);
    if (c.closes) {
      EXPECT_TRUE(client.server_closed());
    }
  }
}

TEST(ServeServer, MalformedRequestsAreAnsweredWithAStatusAndClosed) {
  Served& s = served();
  // Cases built on page() carry a valid session, so their status comes from the malformed part and
  // not from a missing cookie. In the last two, page() already supplies the first Host and Origin.
  check({
      {"header block over 16 KB", "GET / HTTP/1.1\r\n" + s.page() + "X-Pad: " + std::string(17000, 'a') + "\r\n\r\n",
       431, true},
      {"space in the target", "GET /a b HTTP/1.1\r\n" + s.page() + "\r\n", 400, true},
      {"garbage request line", "\x01\x02garbage\r\n\r\n", 400, true},
      {"HTTP/2 preface", "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n", 400, true},
      {"bad length", "POST /ipc/x HTTP/1.1\r\n" + s.page() + "Content-Length: -1\r\n\r\n", 400, true},
      {"two lengths", "POST /ipc/x HTTP/1.1\r\n" + s.page() + "Content-Length: 1\r\nContent-Length: 2\r\n\r\n", 400,
       true},
      {"second Host", "GET / HTTP/1.1\r\n" + s.page() + "Host: evil.example\r\n\r\n", 400, false},
      {"second Origin", "GET / HTTP/1.1\r\n" + s.page() + "Origin: http://evil.example\r\n\r\n", 400, false},
  });
}

// Nothing of these bodies is ever sent: the answer must come from the
// header block alone.
TEST(ServeServer, RefusalsComeBeforeAnyBodyByteAndEndTheConnection) {
  Served& s = served();
  // Smaller than the 268435457 of the limit case, so the 403 answers are not about size. A server
  // that waited for this body would leave the client without an answer.
  const std::string huge = "Content-Length: 200000000\r\n";
  const std::string port = std::to_string(s.server->port());
  // An unread body would be taken for the next request, hence the closing. 268435457 is 256 * 1024
  // * 1024 + 1. The emit route answers 405 because the server was started with test_hooks off.
  check({
      {"no cookie", "POST /ipc/get_app_version HTTP/1.1\r\n" + s.host() + huge + "\r\n", 403, true},
      {"wrong host", "POST /ipc/get_app_version HTTP/1.1\r\nHost: evil.example:" + port + "\r\nCookie: " + s.cookie +
                         "\r\n" + huge + "\r\n", 403, true},
      {"foreign origin", "POST /ipc/get_app_version HTTP/1.1\r\n" + s.host() + "Origin: http://evil.example\r\n" +
                             "Cookie: " + s.cookie + "\r\n" + huge + "\r\n", 403, true},
      {"over the command limit", "POST /ipc/get_app_version HTTP/1.1\r\n" + s.page() +
                                     "Content-Length: 268435457\r\n\r\n", 413, true},
      {"a body where none is taken", "POST /__quell/test/emit HTTP/1.1\r\n" + s.page() + huge + "\r\n", 405, true},
      {"a refusal without a body keeps the connection", "GET / HTTP/1.1\r\n" + s.host() + "\r\n", 403, false},
  });
}

// All three calls share one client, so the later ones also show that neither a success nor an
// argument error ends the connection.
TEST(ServeServer, AnAdmittedCommandReadsItsBodyAndTheConnectionStaysUsable) {
  Served& s = served();
  RawHttpClient client(s.server->port());
  std::string body = R"({"a":[1,2]})";
  auto head = [&](size_t length) {
    return "POST /ipc/echo HTTP/1.1\r\n" + s.page() + "Quell-Invoke-Key: " + s.key +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
  };
  auto r = call_pumping(client, head(body.size()) + body);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->result_int(), 200u);
  // The handler parses and dumps the arguments, so this compares equal only because the body is
  // already compact JSON.
  EXPECT_EQ(r->body(), body);
  // Chunked bodies are read too; a body that is not JSON is named as such.
  r = call_pumping(client, "POST /ipc/echo HTTP/1.1\r\n" + s.page() + "Quell-Invoke-Key: " + s.key +
                           "\r\nTransfer-Encoding: chunked\r\n\r\n3\r\n{\"a\r\n0\r\n\r\n");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->at("Quell-Answer"), "error");
  // The single chunk carries the three bytes {"a, so the parser meets the end of input at column
  // 4. The answer is itself a JSON string, hence the outer quotes.
  EXPECT_EQ(r->body(), "\"invalid args for command `echo`: parse error at line 1, column 4: syntax error while parsing "
                       "object key - invalid string: missing closing quote; expected string literal\"");
  r = call_pumping(client, head(2) + "[]");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body(), "[]");
}

}  // namespace
}  // namespace quell::shell::serve
