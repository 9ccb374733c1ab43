/*
 * Checks event emission through App to recording sinks, and the script text built from a page's
 * listener table. RecordingSink stores each delivery as a pair of event and payload, so a test can
 * compare the exact JSON text and the number of deliveries. The script tests register listeners,
 * pass the matching ones to build_event_script and search the resulting text without running it.
 */
#include <gtest/gtest.h>

#include "shell/app.h"
#include "shell/events.h"

namespace quell::shell {
namespace {

struct RecordingSink : EventSink {
  std::vector<std::pair<std::string, std::string>> seen;
  void deliver(const std::string& event, const std::string& payload) override { seen.emplace_back(event, payload); }
};

TEST(EventHub, DeliversThePayloadAsJsonToEverySink) {
  App app;
  auto a = std::make_shared<RecordingSink>(), b = std::make_shared<RecordingSink>();
  app.events().add_sink(a);
  app.events().add_sink(b);
  Json payload = {{"percentage", 50.5}, {"speed", "1 MB/s"}, {"filename", "a.jpg"}};
  ASSERT_TRUE(app.emit("upload-progress", payload).ok());
  ASSERT_EQ(a->seen.size(), 1u);
  EXPECT_EQ(a->seen[0].first, "upload-progress");
  // Keys keep their insertion order instead of being sorted: "percentage" stays ahead of
  // "filename".
  EXPECT_EQ(a->seen[0].second, R"({"percentage":50.5,"speed":"1 MB/s","filename":"a.jpg"})");
  EXPECT_EQ(b->seen.size(), 1u);
}

TEST(EventHub, InvalidUtf8FailsTheEmissionWithoutThrowing) {
  App app;
  auto sink = std::make_shared<RecordingSink>();
  app.events().add_sink(sink);
  // Byte 0xFF occurs in no valid UTF-8 text, so strict encoding fails before a sink is called.
  auto status = app.emit("upload-log", Json{{"message", std::string("bad \xff name")}});
  EXPECT_FALSE(status.ok());
  EXPECT_TRUE(sink->seen.empty());
}

TEST(EventScript, EmbedsOutsideTextAsJsonOnly) {
  ListenerTable table;
  uint32_t first = table.listen("upload-log", 11);
  table.listen("other", 12);
  uint32_t second = table.listen("upload-log", 13);
  // dump leaves U+2028 and U+2029 as raw UTF-8 bytes, so the escapes expected below must come from
  // build_event_script.
  std::string payload = Json{{"message", "</script>\xE2\x80\xA8\")alert(1)//\xE2\x80\xA9"}}.dump();
  std::string script = build_event_script("upload-log", payload, table.listeners_of("upload-log"), "cb");
  EXPECT_EQ(script.find("\xE2\x80\xA8"), std::string::npos);
  EXPECT_EQ(script.find("\xE2\x80\xA9"), std::string::npos);
  EXPECT_NE(script.find("\\u2028"), std::string::npos);
  EXPECT_NE(script.find("cb(11,{event:e,payload:p,id:" + std::to_string(first) + "})"), std::string::npos);
  EXPECT_NE(script.find("cb(13,{event:e,payload:p,id:" + std::to_string(second) + "})"), std::string::npos);
  // Handler 12 listens to "other", so no call to it may appear.
  EXPECT_EQ(script.find("cb(12"), std::string::npos);
}

TEST(EventScript, NothingForAnEventWithoutListeners) {
  ListenerTable table;
  uint32_t id = table.listen("logged-out", 5);
  // With its one listener gone, the event must give an empty string, not an empty function
  // wrapper.
  table.unlisten("logged-out", id);
  EXPECT_EQ(build_event_script("logged-out", "null", table.listeners_of("logged-out"), "cb"), "");
}

}  // namespace
}  // namespace quell::shell
