/*
 * Plays the page's side by hand: each `open` gets a lambda that collects the frames, and `receive`
 * is fed answers built from the ids in them. Everything runs on the test's own thread, so
 * callbacks have already run when a call returns and no waiting is needed.
 */
#include "shell/serve/page_requests.h"

#include <gtest/gtest.h>

#include <vector>

namespace quell::shell::serve {
namespace {

// Records what each callback received, in order: an empty optional is a dismissal, a JSON null is
// a real answer. The callbacks hold this object's address, so it must not move while requests are
// pending.
struct Answers {
  std::vector<std::optional<json>> got;
  PageAsker::Done done() {
    return [this](std::optional<json> answer) { got.push_back(std::move(answer)); };
  }
};

// The id of the last request sent on a socket.
std::string last_id(const std::vector<std::string>& frames) {
  return json::parse(frames.back())["request"]["id"].get<std::string>();
}

TEST(PageRequests, RequestsWithoutASocketAreDismissedAtOnce) {
  PageRequests requests;
  std::vector<std::string> frames;
  requests.open("a", [&](std::string f) { frames.push_back(std::move(f)); });
  Answers answers;
  requests.ask("", Json{{"type", "dialog"}}, answers.done());       // no page id
  requests.ask("other", Json{{"type", "dialog"}}, answers.done());  // no socket
  ASSERT_EQ(answers.got.size(), 2u);
  EXPECT_FALSE(answers.got[0]);
  EXPECT_FALSE(answers.got[1]);
  // Page "a" has an open socket, yet it gets neither request: one without a matching page is not
  // passed to another.
  EXPECT_TRUE(frames.empty());
  EXPECT_EQ(requests.pending(), 0u);
}

TEST(PageRequests, OnlyTheAskingPagesSocketAnswersAndOnlyOnce) {
  PageRequests requests;
  std::vector<std::string> to_a, to_b;
  requests.open("a", [&](std::string f) { to_a.push_back(std::move(f)); });
  requests.open("b", [&](std::string f) { to_b.push_back(std::move(f)); });
  Answers answers;
  requests.ask("a", Json{{"type", "dialog"}, {"command", "confirm"}}, answers.done());
  ASSERT_EQ(to_a.size(), 1u);
  EXPECT_TRUE(to_b.empty());
  auto sent = json::parse(to_a[0])["request"];
  EXPECT_EQ(sent["type"], "dialog");
  EXPECT_EQ(sent["command"], "confirm");
  std::string id = last_id(to_a);
  // ask draws the id with random_hex(16), which comes out as 32 characters.
  EXPECT_EQ(id.size(), 32u);

  std::string answer = R"({"answer":")" + id + R"(","value":true})";
  // The id is right but the socket is not. The request has to survive this, or the proper answer
  // further down would fail.
  EXPECT_FALSE(requests.receive("b", answer));  // another page cannot answer it
  EXPECT_TRUE(answers.got.empty());
  // One case for each early return in receive: text that does not parse, JSON that is not an
  // object, an id that is not a string and an id that is not pending.
  for (std::string_view junk : {"not json", "[]", R"({"answer":7})", R"({"answer":"nope","value":1})"})
    EXPECT_FALSE(requests.receive("a", junk)) << junk;
  EXPECT_TRUE(requests.receive("a", answer));
  // The first answer removed the pending entry, so the same frame no longer finds one and the
  // callback is not run again.
  EXPECT_FALSE(requests.receive("a", answer));  // once
  ASSERT_EQ(answers.got.size(), 1u);
  EXPECT_EQ(*answers.got[0], json(true));
}

TEST(PageRequests, AClosedSocketDismissesItsPagesRequestsOnly) {
  PageRequests requests;
  std::vector<std::string> to_a, to_b;
  requests.open("a", [&](std::string f) { to_a.push_back(std::move(f)); });
  requests.open("b", [&](std::string f) { to_b.push_back(std::move(f)); });
  Answers of_a, of_b;
  requests.ask("a", Json{{"type", "dialog"}}, of_a.done());
  requests.ask("a", Json{{"type", "link"}}, of_a.done());
  requests.ask("b", Json{{"type", "dialog"}}, of_b.done());
  requests.close("a");
  ASSERT_EQ(of_a.got.size(), 2u);
  EXPECT_FALSE(of_a.got[0]);
  EXPECT_FALSE(of_a.got[1]);
  EXPECT_TRUE(of_b.got.empty());
  // Three requests were asked and the two of "a" dismissed, which leaves the one of "b".
  EXPECT_EQ(requests.pending(), 1u);
  // After the close, the page is gone: new requests are dismissed.
  requests.ask("a", Json{{"type", "dialog"}}, of_a.done());
  EXPECT_EQ(of_a.got.size(), 3u);
  // The frame has no "value", so the callback gets a JSON null instead of an empty optional. It
  // also shows that closing "a" left the request of "b" answerable.
  EXPECT_TRUE(requests.receive("b", R"({"answer":")" + last_id(to_b) + R"("})"));
  EXPECT_EQ(*of_b.got[0], json(nullptr));
}

}  // namespace
}  // namespace quell::shell::serve
