// The loopback listener of the desktop sign-in on a port the system picks,
// with a short deadline: what it answers, what the browser receives, and
// how it ends when nothing or nobody speaks.
#include "lib/oauth_loopback.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <thread>

namespace quell::lib {
namespace {

using namespace std::chrono_literals;

// A loopback port that was free a moment ago.
uint16_t free_port() {
  // Port 0, left by the zeroed address, makes the system pick a port, and getsockname reads it
  // back. The socket is closed again so that the listener can bind the number.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

// Returns an open socket that the caller must close, or -1 when nobody accepts on the port. The
// tests use the latter to show that a listener is gone.
int connect_to(uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::string read_to_end(int fd) {
  std::string got;
  char buf[1024];
  // Ends only when the peer closes its sending side or the read fails, so it also checks that the
  // listener ends its reply.
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) got.append(buf, static_cast<size_t>(n));
  return got;
}

// The outcome of one sign-in wait, once it ends.
std::future<Outcome<std::string>> start_waiting(const std::string& auth_url, const LoopbackOptions& options) {
  // Shared, because LoopbackDone is a std::function and needs a copyable callable, while a promise
  // can only be moved.
  auto promise = std::make_shared<std::promise<Outcome<std::string>>>();
  auto result = promise->get_future();
  start_oauth_loopback(auth_url, options, [promise](Outcome<std::string> r) { promise->set_value(std::move(r)); });
  return result;
}

// One sign-in wait running on the runtime.
struct Waiting {
  explicit Waiting(uint16_t port, std::chrono::milliseconds timeout = 5s) {
    LoopbackOptions options;
    options.port = port;
    options.timeout = timeout;
    // Captures this, which holds because start_oauth_loopback calls the opener before it returns,
    // while the object is still being constructed.
    options.open_url = [this](const std::string& url) {
      opened_url = url;
      opened.set_value();
      return Status();
    };
    opened_future = opened.get_future();
    result = start_waiting("https://sign.in/page?flow=loopback", options);
  }
  // Stays false for the full five seconds when the bind failed, as the opener is then not called.
  bool wait_opened() { return opened_future.wait_for(5s) == std::future_status::ready; }

  std::promise<void> opened;
  std::future<void> opened_future;
  std::string opened_url;
  std::future<Outcome<std::string>> result;
};

TEST(OauthLoopback, TheReplyIsTheFixedPage) {
  std::string reply = kLoopbackReply;
  EXPECT_EQ(reply.size(), 445u);
  EXPECT_EQ(reply.rfind("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(reply.find("<title>Auth Success</title>"), std::string::npos);
  EXPECT_NE(reply.find("setTimeout(() => window.close(), 2000);"), std::string::npos);
}

TEST(OauthLoopback, AnswersTheSecondWordOfTheFirstLine) {
  // One connection: the pieces to write and the target expected. A null target stands for the long
  // line, whose expected value is computed in the loop.
  struct Case {
    std::vector<std::string> sends;  // written one after another
    const char* target;
  };
  // Longer than the limit of 4,096 bytes, so its line feed is not reached. After the five
  // characters "GET /" there is room for 4,091 letters, and the target is "/" followed by those.
  const std::string long_line = "GET /" + std::string(5000, 'a') + " HTTP/1.1\r\n";
  const Case cases[] = {
      {{"GET /callback?token=r&access=a&email=x%40y HTTP/1.1\r\nHost: 127.0.0.1:3456\r\n\r\n"},
       "/callback?token=r&access=a&email=x%40y"},
      {{}, ""},                                      // connect and close
      {{"HELLO\r\n"}, ""},                           // one word
      {{"GET /split", "?q=1 HTTP/1.1\r\n"}, "/split?q=1"},  // the line comes in two parts
      {{"GET  \t/spaced\xC2\xA0HTTP/1.1\n"}, "/spaced"},   // runs of Unicode white space
      {{"GET /no-line-feed HTTP/1.1"}, "/no-line-feed"},  // input ends before a line feed
      {{"GET /bad\xFF HTTP/1.1\r\n"}, "/bad\xEF\xBF\xBD"},
      {{long_line}, nullptr},                        // cut at 4,096 bytes
  };
  for (const auto& c : cases) {
    uint16_t port = free_port();
    Waiting waiting(port);
    // Once the page has been opened the port is already listening, so the connect below cannot
    // come too early.
    ASSERT_TRUE(waiting.wait_opened());
    EXPECT_EQ(waiting.opened_url, "https://sign.in/page?flow=loopback");
    int fd = connect_to(port);
    ASSERT_GE(fd, 0);
    for (const auto& part : c.sends) {
      ASSERT_EQ(::write(fd, part.data(), part.size()), static_cast<ssize_t>(part.size()));
      // Gives the listener time to read one part before the next, so that the split line really
      // needs a second read.
      std::this_thread::sleep_for(20ms);
    }
    // Without a line feed the listener waits for the end of input. Shutting down only the sending
    // side provides that and leaves the socket able to receive the reply.
    if (c.sends.empty() || c.sends.back().find('\n') == std::string::npos) ::shutdown(fd, SHUT_WR);
    EXPECT_EQ(read_to_end(fd), kLoopbackReply);
    ::close(fd);
    // Ready only after the listener has closed, which the connection attempt below relies on.
    auto result = waiting.result.get();
    ASSERT_TRUE(result) << result.error();
    std::string expected = c.target ? c.target : "/" + std::string(4096 - 5, 'a');
    EXPECT_EQ(*result, expected);
    // The listener is gone: nobody answers on the port any more.
    EXPECT_LT(connect_to(port), 0);
  }
}

TEST(OauthLoopback, ASecondWaitCannotBindThePort) {
  uint16_t port = free_port();
  // Holds the port for the rest of the test, so the second wait meets a live listener.
  Waiting first(port);
  ASSERT_TRUE(first.wait_opened());
  LoopbackOptions options;
  options.port = port;
  bool opened = false;
  options.open_url = [&](const std::string&) {
    opened = true;
    return Status();
  };
  // Does not block for long: a bind failure calls the callback before start_oauth_loopback
  // returns.
  auto second = start_waiting("https://sign.in", options).get();
  ASSERT_FALSE(second);
  // Address reuse does not let two listeners share a port on Linux, where 98 is the number of this
  // error.
  EXPECT_EQ(second.error(), "Failed to bind to port " + std::to_string(port) + ": Address already in use (os error 98)");
  EXPECT_FALSE(opened);
  ::close(connect_to(port));
  // The connection closed above sent nothing, so the first wait ends through end of input, with
  // success and an empty target.
  EXPECT_EQ(*first.result.get(), "");
}

TEST(OauthLoopback, TimesOutWithoutAConnectionOrWithASilentOne) {
  // The first round leaves the accept pending and the second the read; the same deadline has to
  // end both.
  for (bool connect : {false, true}) {
    uint16_t port = free_port();
    // Taken before the wait begins, so the elapsed time cannot come out shorter than the timeout.
    auto started = std::chrono::steady_clock::now();
    Waiting waiting(port, 300ms);
    ASSERT_TRUE(waiting.wait_opened());
    int fd = connect ? connect_to(port) : -1;
    auto result = waiting.result.get();
    EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms);
    ASSERT_FALSE(result);
    // The text is the same although this wait lasted only 300 milliseconds.
    EXPECT_EQ(result.error(), "Authentication timed out after 5 minutes.");
    if (connect) {
      // The silent connection was closed, without a reply.
      EXPECT_EQ(read_to_end(fd), "");
      ::close(fd);
    }
    // The port is free again.
    EXPECT_LT(connect_to(port), 0);
  }
}

TEST(OauthLoopback, AnOpenerFailureClosesTheListener) {
  uint16_t port = free_port();
  LoopbackOptions options;
  options.port = port;
  options.open_url = [](const std::string&) -> Status { return fail("no browser here"); };
  // The opener runs inside the start call, so its failure is in the future at once, with its text
  // unchanged.
  auto result = start_waiting("https://sign.in", options).get();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "no browser here");
  // The port had been bound and was listening before the opener failed, so a refused connection
  // shows that it was given back.
  EXPECT_LT(connect_to(port), 0);
}

}  // namespace
}  // namespace quell::lib
