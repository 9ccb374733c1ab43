#include "upload/progress_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

#include "tests/ftp/session_helpers.h"
#include "upload/transfer_control.h"

namespace quell::upload {
namespace {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;
using testing::ftp::RecordingSink;

// Time that moves only when the reader sleeps or the source says so.
struct FakeTime {
  Pacer::TimePoint now{};
  nanoseconds slept{0};
  int sleeps = 0;
  Pacer pacer() {
    return {[this] { return now; },
            [this](nanoseconds d) {
              now += d;
              slept += d;
              ++sleeps;
            }};
  }
};

class Reader : public ::testing::Test {
 protected:
  void SetUp() override { app->events().add_sink(sink); }

  TransferCells cells(uint64_t limit) {
    state->upload_limit->store(limit);
    return {state->cancel_flag, state->session_counter, state->upload_limit, last_activity, 0, limit};
  }
  // A source of `size` bytes that takes `per_read` of time for each read.
  ByteSource source(size_t size, nanoseconds per_read = 0ns) {
    return [this, size, per_read, given = size_t{0}](char* buf, size_t n) mutable -> Outcome<size_t> {
      time.now += per_read;
      size_t k = std::min(n, size - given);
      std::fill(buf, buf + k, 'x');
      given += k;
      return k;
    };
  }
  ProgressReader make(ByteSource src, uint64_t total, uint64_t offset, uint64_t limit) {
    return ProgressReader(std::move(src), app, "a.jpg", total, offset, cells(limit), time.pacer(),
                          [] { return uint64_t{1700000000}; });
  }
  static uint64_t drain(ProgressReader& reader, uint64_t max = UINT64_MAX) {
    char buf[8192];
    uint64_t total = 0;
    while (total < max) {
      auto got = reader.read(buf, std::min<uint64_t>(sizeof buf, max - total));
      EXPECT_TRUE(got) << got.error();
      if (!got || *got == 0) break;
      total += *got;
    }
    return total;
  }
  std::vector<Json> emitted() const {
    std::vector<Json> found;
    for (const std::string& e : sink->events()) found.push_back(Json::parse(e.substr(e.find(' ') + 1)));
    return found;
  }

  FakeTime time;
  shell::AppHandle app = std::make_shared<shell::App>();
  std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
  std::shared_ptr<UploadState> state = UploadState::create();
  std::shared_ptr<std::atomic<uint64_t>> last_activity = std::make_shared<std::atomic<uint64_t>>(0);
};

TEST_F(Reader, ThrottlesToTheAverageOverTheWindow) {
  auto reader = make(source(500000), 500000, 0, 1000000);
  EXPECT_EQ(drain(reader), 500000u);
  EXPECT_NEAR(std::chrono::duration<double>(time.slept).count(), 0.5, 1e-6);

  // Time already spent on the network counts: a slow first read leaves
  // nothing to sleep for.
  FakeTime fresh;
  time = fresh;
  bool first = true;
  auto slow_start = [this, &first, inner = source(200000)](char* buf, size_t n) mutable {
    if (first) time.now += 300ms;
    first = false;
    return inner(buf, n);
  };
  auto late = make(slow_start, 200000, 0, 1000000);
  EXPECT_EQ(drain(late), 200000u);
  EXPECT_EQ(time.sleeps, 0);
}

TEST_F(Reader, ALimitChangeStartsANewWindow) {
  auto reader = make(source(1000000), 1000000, 0, 100000);
  drain(reader, 50000);
  EXPECT_NEAR(std::chrono::duration<double>(time.slept).count(), 0.5, 1e-6);

  state->upload_limit->store(0);  // unlimited: no more sleeping
  drain(reader, 100000);
  EXPECT_NEAR(std::chrono::duration<double>(time.slept).count(), 0.5, 1e-6);

  // A raised limit is not spent on the bytes counted before it.
  state->upload_limit->store(1000000);
  drain(reader, 100000);
  EXPECT_NEAR(std::chrono::duration<double>(time.slept).count(), 0.6, 1e-3);
}

TEST_F(Reader, ReportsAtMostEveryHundredMillisecondsAndAtTheEnd) {
  // 10 reads of 8192 bytes, 30 ms each, then the read that finds the end.
  auto reader = make(source(81920, 30ms), 81920, 0, 0);
  EXPECT_EQ(drain(reader), 81920u);
  auto events = emitted();
  // At 120 ms, 240 ms, on reaching the total (300 ms) and at the end read.
  ASSERT_EQ(events.size(), 4u) << sink->events().size();
  EXPECT_EQ(events[0]["percentage"], 40.0);
  EXPECT_EQ(events[0].dump(), R"({"percentage":40.0,"speed":"266.67 KB/s","filename":"a.jpg"})");
  EXPECT_EQ(events[1]["percentage"], 80.0);
  EXPECT_EQ(events[2]["percentage"], 100.0);
  EXPECT_EQ(events[3]["percentage"], 100.0);
  EXPECT_EQ(last_activity->load(), 1700000000u);
}

TEST_F(Reader, UnknownSizeReportsOnTimeOnlyAtOneHundredPercent) {
  auto reader = make(source(8192 * 3, 40ms), 0, 0, 0);
  drain(reader);
  auto events = emitted();
  ASSERT_EQ(events.size(), 1u);  // at 120 ms; the end read comes at 160 ms
  EXPECT_EQ(events[0]["percentage"], 100.0);

  // A zero-length file with a known size of 0 reports nothing.
  sink = std::make_shared<RecordingSink>();
  app = std::make_shared<shell::App>();
  app->events().add_sink(sink);
  auto empty = make(source(0), 0, 0, 0);
  drain(empty);
  EXPECT_TRUE(emitted().empty());
}

TEST_F(Reader, AResumedReaderCountsTheBytesAlreadyStored) {
  auto reader = make(source(400, 500ms), 1000, 600, 0);
  drain(reader);
  auto events = emitted();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0]["percentage"], 100.0);
  EXPECT_EQ(events[0]["speed"], "1.95 KB/s");  // 1000 bytes in 0.5 s
}

TEST_F(Reader, SpeedText) {
  struct Case {
    double rate;
    const char* text;
  };
  for (auto c : {Case{0, "0.00 KB/s"}, Case{1536, "1.50 KB/s"}, Case{1048576, "1024.00 KB/s"},
                 Case{1048577, "1.00 MB/s"}, Case{52428800, "50.00 MB/s"}}) {
    EXPECT_EQ(speed_text(c.rate), c.text) << c.rate;
  }
}

TEST_F(Reader, StopsBeforeReadingWhenCancelledOrSuperseded) {
  int reads = 0;
  auto counting = [&](char*, size_t) -> Outcome<size_t> {
    ++reads;
    return size_t{1};
  };
  auto reader = make(counting, 10, 0, 0);
  char buf[1];
  ASSERT_TRUE(reader.read(buf, 1));
  state->session_counter->fetch_add(1);
  EXPECT_EQ(reader.read(buf, 1).error(), "Session superseded");
  state->cancel_flag->store(true);
  EXPECT_EQ(reader.read(buf, 1).error(), "Transfer cancelled by user");
  EXPECT_EQ(reads, 1);

  auto failing =
      make([](char*, size_t) -> Outcome<size_t> { return fail("Input/output error (os error 5)"); }, 10, 0, 0);
  state->cancel_flag->store(false);
  state->session_counter->store(0);
  EXPECT_EQ(failing.read(buf, 1).error(), "Input/output error (os error 5)");
}

// Standard output sent to /dev/null while it lives (cancel_upload's
// console line, written thousands of times below).
class QuietStdout {
 public:
  QuietStdout() {
    std::fflush(stdout);
    saved_ = dup(1);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    dup2(null, 1);
    close(null);
  }
  ~QuietStdout() {
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
  }

 private:
  int saved_;
};

// cancel_upload stores the flag and then advances the counter; a reader
// that loaded the flag just before the cancel and the counter just after
// must still report the cancel, never a newer transfer.
TEST_F(Reader, ACancelIsNeverReadAsASupersede) {
  int superseded = 0;
  std::vector<std::string> unexpected;
  QuietStdout quiet;
  for (int trial = 0; trial < 2000; ++trial) {
    state->cancel_flag->store(false);
    auto c = cells(0);
    c.captured_session = state->session_counter->load();
    ProgressReader reader([](char*, size_t) -> Outcome<size_t> { return size_t{0}; }, nullptr, "a.jpg", 0, 0, c);
    std::atomic<bool> ready{false};
    std::string seen;
    std::thread spinning([&] {
      char buf[1];
      ready.store(true);
      for (;;) {
        auto got = reader.read(buf, 1);
        if (!got) {
          seen = got.error();
          return;
        }
      }
    });
    while (!ready.load()) {
    }
    cancel_upload(*state);
    spinning.join();
    superseded += seen == "Session superseded";
    if (seen != "Session superseded" && seen != "Transfer cancelled by user") unexpected.push_back(seen);
  }
  EXPECT_EQ(superseded, 0);
  EXPECT_TRUE(unexpected.empty()) << unexpected.front();
}

TEST(StopReason, ReadsTheCellsAsCancelUploadWritesThem) {
  struct Case {
    bool flag;
    uint64_t counter;
    StopReason reason;
  };
  for (auto c : {Case{false, 4, StopReason::None}, Case{true, 4, StopReason::Cancelled},
                 Case{false, 5, StopReason::Superseded}, Case{true, 5, StopReason::Cancelled}}) {
    std::atomic<bool> flag{c.flag};
    std::atomic<uint64_t> counter{c.counter};
    EXPECT_EQ(stop_reason(flag, counter, 4), c.reason) << c.flag << " " << c.counter;
  }
}

}  // namespace
}  // namespace quell::upload
