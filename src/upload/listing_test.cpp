/*
 * Tests the LIST parsers on plain text and the listing command against a scripted FTP server. One
 * table of lines feeds both line parsers, with the expected times computed by `ms`. The command
 * tests share a fixture with a settable clock, which shows whether a listing marked activity. Each
 * of them connects first where it needs a session, and the fixture disconnects afterwards.
 */
#include "upload/listing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>

#include "tests/ftp/ftp_servers.h"
#include "tests/ftp/session_helpers.h"
#include "upload/session_commands.h"

namespace quell::upload {
namespace {

using testing::ftp::poison;
using testing::ftp::request_for;
using testing::ftp::ScriptedOptions;
using testing::ftp::ScriptedServer;
using testing::ftp::test_options;
using testing::ftp::TestClock;

// 2023-11-14: 53 whole years of 365.2422 days have passed since 1970.
constexpr uint64_t kNow = 1700000000;
// Equals `year(2023)`, so a line with a time of day and a line that says 2023 get the same year
// term.
constexpr uint64_t kThisYearTerm = 53ull * 31536000;

// One LIST line and what it must give; with `parsed` false the later members are not compared.
struct LineCase {
  std::string line;
  bool parsed;
  std::string name;
  bool is_dir;
  uint64_t size;
  uint64_t modified;
};

// The seconds of a coarse time, in milliseconds.
constexpr uint64_t ms(uint64_t month, uint64_t day, uint64_t year_term, uint64_t hour = 0, uint64_t minute = 0) {
  // Repeats the parser's sum with its own numbers, so a changed constant in the parser fails the
  // table. `year_term` is in seconds, not a year: `ms(1, 10, year(2020))` is (2628000 + 864000 +
  // 1576800000) * 1000 = 1580292000000.
  return (month * 2628000 + day * 86400 + year_term + hour * 3600 + minute * 60) * 1000;
}
// Needs a year from 1970 on, as the subtraction is unsigned; older years are written as a term of
// 0.
constexpr uint64_t year(uint64_t y) { return (y - 1970) * 31536000; }

// The first two rows hold literal times, which also catch a mistake that `ms` and the parser
// share. The order of the rows is the order in which `parse_list_lines` must answer the entries.
const std::vector<LineCase> kLines = {
    // The worked examples.
    {"-rw-r--r-- 1 owner group 1234 Mar 5 2023 my file.jpg", true, "my file.jpg", false, 1234, 1679724000000},
    {"01-15-24 02:30PM <DIR> Photos", true, "Photos", true, 0, 1706920200000},
    // The name is what follows the eighth field itself, not an earlier
    // place where the same text occurs.
    {"-rw-r--r-- 1 ftp ftp 2024 Jan 10 2024 a.txt", true, "a.txt", false, 2024, ms(1, 10, year(2024))},
    {"-rw-r--r-- 1 10 10 10 Jan 10 10:10 10", true, "10", false, 10, ms(1, 10, kThisYearTerm, 10, 10)},
    {"01-15-24  10:30AM       0 empty.txt", true, "empty.txt", false, 0, ms(1, 15, year(2024), 10, 30)},
    // Folders, links, the block total, "." and "..".
    {"drwxr-xr-x 2 owner group 4096 Jan 10 10:30 Photos", true, "Photos", true, 4096, ms(1, 10, kThisYearTerm, 10, 30)},
    {"lrwxrwxrwx 1 owner group 7 Jan 10 10:30 latest -> photos", true, "latest -> photos", false, 7,
     ms(1, 10, kThisYearTerm, 10, 30)},
    {"total 24", false, "", false, 0, 0},
    {"drwxr-xr-x 2 owner group 4096 Jan 10 10:30 .", false, "", false, 0, 0},
    {"drwxr-xr-x 2 owner group 4096 Jan 10 10:30 ..", false, "", false, 0, 0},
    {"01-15-24 02:30PM <DIR> ..", false, "", false, 0, 0},
    {"drwxr-xr-x 2 owner group 4096 Jan 10 10:30 ...", true, "...", true, 4096, ms(1, 10, kThisYearTerm, 10, 30)},
    // Month texts: "Sept" and numbers count as January; case does not matter.
    {"drwxr-xr-x 2 o g 4096 Sept 10 2020 Old Shoots", true, "Old Shoots", true, 4096, ms(1, 10, year(2020))},
    {"-rw-r--r-- 1 o g 5 DEC 31 1999 y2k.txt", true, "y2k.txt", false, 5, ms(12, 31, year(1999))},
    {"-rw-r--r-- 1 o g 5 12 31 1999 numeric.txt", true, "numeric.txt", false, 5, ms(1, 31, year(1999))},
    {"-rw-r--r-- 1 o g 5 Jun x 1969 old.txt", true, "old.txt", false, 5, ms(6, 1, 0)},
    // A time of three parts adds no hours or minutes, only this year.
    {"-rw-r--r-- 1 o g 10 Feb 3 10:30:45 x.jpg", true, "x.jpg", false, 10, ms(2, 3, kThisYearTerm)},
    // Sizes that do not read as numbers count as 0.
    {"-rw-r--r-- 1 o g 1,234 Jan 1 2020 comma.txt", true, "comma.txt", false, 0, ms(1, 1, year(2020))},
    {"-rw-r--r-- 1 o g +5 Jan 1 2020 plus.txt", true, "plus.txt", false, 5, ms(1, 1, year(2020))},
    {"-rw-r--r-- 1 o g -5 Jan 1 2020 minus.txt", true, "minus.txt", false, 0, ms(1, 1, year(2020))},
    {"-rw-r--r-- 1 o g 18446744073709551615 Jan 1 2020 max", true, "max", false, UINT64_MAX, ms(1, 1, year(2020))},
    {"-rw-r--r-- 1 o g 18446744073709551616 Jan 1 2020 over", true, "over", false, 0, ms(1, 1, year(2020))},
    // DOS times with and without AM/PM, and a four-digit year as written.
    {"12-31-99 12:05 1024 old.txt", true, "old.txt", false, 1024, ms(12, 31, year(1999), 0, 5)},
    {"01-02-03 12:05PM 5 noon.txt", true, "noon.txt", false, 5, ms(1, 2, year(2003), 12, 5)},
    {"01-02-03 12:05AM 5 midnight.txt", true, "midnight.txt", false, 5, ms(1, 2, year(2003), 0, 5)},
    {"01-02-03 11:59pm 5 late.txt", true, "late.txt", false, 5, ms(1, 2, year(2003), 23, 59)},
    {"01-02-70 1:5 5 short.txt", true, "short.txt", false, 5, ms(1, 2, 0)},
    {"01-15-2024 02:30PM 100 four.txt", true, "four.txt", false, 100, ms(1, 15, year(2024), 14, 30)},
    {"01-15 02:30PM 100 undated.txt", true, "undated.txt", false, 100, 0},
    // A DOS name of several words makes nine fields: still a DOS line.
    {"01-15-24 02:30PM 2048 a b c d e f", true, "a b c d e f", false, 2048, ms(1, 15, year(2024), 14, 30)},
    {"01-15-24 02:30PM <DIR> Client Shoots 2024 Main St Unit 5", true, "Client Shoots 2024 Main St Unit 5", true, 0,
     ms(1, 15, year(2024), 14, 30)},
    // Unicode white space separates fields; trailing CRs leave the name.
    {"-rw-r--r--\u00a01 o g 5 Jan 1 2020\u3000\u3000nbsp.txt", true, "nbsp.txt", false, 5, ms(1, 1, year(2020))},
    {"01-15-24 10:30AM 5 cr.txt\r\r", true, "cr.txt", false, 5, ms(1, 15, year(2024), 10, 30)},
    {"-rw-r--r-- 1 o g 5 Jan 1 2020 trailing space ", true, "trailing space ", false, 5, ms(1, 1, year(2020))},
    // Neither layout.
    {"-rw-r--r-- 1 o g 5 Jan 1 short", false, "", false, 0, 0},
    {"01-15-24 10:30AM 5", false, "", false, 0, 0},
    {"modify=20240115;size=5; name.txt", false, "", false, 0, 0},
    {" 01-15-24 10:30AM 5 indented.txt", false, "", false, 0, 0},
};

// Checks each line alone with `parse_list_line`, then all lines in one call. The rejected lines
// stand between accepted ones, so the second pass also shows that they are skipped without
// disturbing their neighbours.
TEST(ListLines, ParseByTheLineRules) {
  std::vector<std::string> lines;
  std::vector<FileEntry> expected;
  for (const auto& c : kLines) {
    lines.push_back(c.line);
    // Only accepted rows are expected, so the indexes match the entries and not the table.
    if (c.parsed) expected.push_back({c.name, c.is_dir, c.size, c.modified});
    auto one = parse_list_line(c.line);
    ASSERT_EQ(one.has_value(), c.parsed) << c.line;
    if (!one) continue;
    EXPECT_EQ(one->name, c.name) << c.line;
    EXPECT_EQ(one->is_dir, c.is_dir) << c.line;
  }
  auto entries = parse_list_lines(lines, kNow);
  // Must stop the test on a mismatch, since the loop below indexes both vectors.
  ASSERT_EQ(entries.size(), expected.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].name, expected[i].name);
    EXPECT_EQ(entries[i].is_dir, expected[i].is_dir) << expected[i].name;
    EXPECT_EQ(entries[i].size, expected[i].size) << expected[i].name;
    EXPECT_EQ(entries[i].modified, expected[i].modified) << expected[i].name;
  }
}

// Covers the fallbacks of both time functions directly. The first clock value is one second short
// of a whole year, so its year term is 0.
TEST(ListLines, TimeOfDayTakesTheYearFromTheClock) {
  // The year term counts whole years of 365.2422 days, each as 365 days.
  EXPECT_EQ(unix_list_time_ms("Jan", "1", "00:00", 31556925), ms(1, 1, 0));
  // At 31556926 the division gives 1, which adds 31536000 seconds.
  EXPECT_EQ(unix_list_time_ms("Jan", "1", "00:00", 31556926), ms(1, 1, 31536000));
  // Hours and minutes have no range check: 25 * 3600 + 99 * 60 = 95940 seconds are added.
  EXPECT_EQ(unix_list_time_ms("jan", "1", "25:99", 0), ms(1, 1, 0, 25, 99));
  // The colon makes this a time of day, with both unreadable parts counted as 0.
  EXPECT_EQ(unix_list_time_ms("jan", "1", "x:y", 0), ms(1, 1, 0));
  // Without a colon the text is a year; as it is no number, 1970 is used.
  EXPECT_EQ(unix_list_time_ms("jan", "1", "20x4", 0), ms(1, 1, 0));
  // Four date parts give a flat 0, without even the terms of January 1.
  EXPECT_EQ(dos_list_time_ms("1-2-3-4", "10:30AM"), 0u);
  // Three unreadable parts do give January 1, 1970; "abc" is too short to be looked at as a time.
  EXPECT_EQ(dos_list_time_ms("x-y-z", "abc"), ms(1, 1, 0));
  // "2:30P" has no "PM": morning, and "30P" is no minute.
  EXPECT_EQ(dos_list_time_ms("01-01-70", "2:30P"), ms(1, 1, 0, 2, 0));
}

TEST(ListLines, SplitReplyText) {
  // Each piece has its case: "b" ends in a bare line feed, two empty lines vanish, "c" keeps the
  // second of its CRs, each of the two invalid bytes becomes its own U+FFFD, and "e" counts
  // without a line end.
  std::string bytes = "a\r\nb\n\r\n\nc\r\r\nd\xff\xfe\ne";
  EXPECT_EQ(split_list_text(bytes), (std::vector<std::string>{"a", "b", "c\r", "d\uFFFD\uFFFD", "e"}));
  EXPECT_TRUE(split_list_text("").empty());
}

// Gives each test its own app, state and clock. `clock` must stay declared before `options`, whose
// initializer takes its time source from it.
class ListFtpFiles : public ::testing::Test {
 protected:
  // A failed assertion here leaves only this helper, so the test body still runs on.
  void connect(const ScriptedServer& server) {
    auto answer = connect_ftp(app, *state, request_for(server, "plain"), options);
    ASSERT_TRUE(answer) << answer.error();
  }
  // Runs even when an assertion ended the test early. The result is ignored, as a test may have no
  // session left and its server is already gone.
  void TearDown() override { (void)disconnect_ftp(*state); }

  shell::AppHandle app = std::make_shared<shell::App>();
  std::shared_ptr<FtpState> state = FtpState::create();
  TestClock clock{kNow};
  // Replaces only the time source of the shared test options, so each stored activity time is one
  // that the test chose.
  FtpOptions options = [this] {
    auto o = test_options();
    o.now = clock.clock();
    return o;
  }();
};

// Follows one listing from the command to the JSON text. Of the five lines sent, the total, the
// "." folder and the empty line give nothing, which leaves two entries.
TEST_F(ListFtpFiles, AnswersTheEntriesOfAFolderAndMarksActivity) {
  ScriptedServer server({.listing = "total 3\r\n"
                                    "drwxr-xr-x 2 o g 4096 Jan 10 10:30 .\r\n"
                                    "-rw-r--r-- 1 o g 5 Mar 5 2023 caf\xe9.jpg\r\n"
                                    "\r\n"
                                    "01-15-24 02:30PM <DIR> Photos\n"});
  std::filesystem::create_directories(server.root() + "/shoot");
  connect(server);
  // Set after the connect, so the time checked below must come from the listing.
  clock.set(kNow + 50);
  auto listed = list_ftp_files(*state, "/shoot", options);
  ASSERT_TRUE(listed) << listed.error();
  // Comparing the dumped text also fixes the key order. The byte E9 is not valid UTF-8 and arrives
  // as EF BF BD; those bytes need a plain literal, since a raw one has no escapes.
  EXPECT_EQ(listed->dump(), R"([{"name":"caf)"
                            "\xef\xbf\xbd"
                            R"(.jpg","is_dir":false,"size":5,"modified":1679724000000},)"
                            R"({"name":"Photos","is_dir":true,"size":0,"modified":1706920200000}])");
  EXPECT_EQ(state->last_activity->load(), kNow + 50);
  EXPECT_TRUE(server.wait_for("CWD /shoot"));
  EXPECT_TRUE(server.wait_for("LIST"));
}

// A refused CWD ends in `list_remote_entries`, while a refused LIST or PASV makes
// `read_list_lines` answer no lines. All three must look the same to the caller.
TEST_F(ListFtpFiles, ARefusedFolderOrListingIsEmpty) {
  for (std::string refused : {"CWD", "LIST", "PASV"}) {
    // The folder is created on the server, so a refusal comes from the script and not from a
    // missing folder.
    ScriptedServer server({.refuse = {refused}});
    std::filesystem::create_directories(server.root() + "/shoot");
    connect(server);
    clock.set(kNow + 7);
    auto listed = list_ftp_files(*state, "/shoot", options);
    ASSERT_TRUE(listed) << refused << ": " << listed.error();
    EXPECT_EQ(listed->dump(), "[]") << refused;
    // An empty listing is still activity.
    EXPECT_EQ(state->last_activity->load(), kNow + 7) << refused;
    (void)disconnect_ftp(*state);
    // Back to the earlier time, so the next round's connect cannot leave the value that its
    // listing must store.
    clock.set(kNow);
  }
}

// Covers both halves of the lock check in `list_remote_entries`: a lock held elsewhere and a
// poisoned one.
TEST_F(ListFtpFiles, BusyWhileATransferHoldsTheConnection) {
  ScriptedServer server;
  connect(server);
  // A value this test's clock does not give, so a wrongly stored activity time would show.
  state->last_activity->store(5);
  auto session = borrow_session(*state);
  ASSERT_TRUE(session);
  {
    auto held = (*session)->lock();
    // Runs on another thread while this one holds the connection lock; the time limit tells an
    // immediate refusal from a wait.
    auto listing = std::async(std::launch::async, [&] { return list_ftp_files(*state, "/", options); });
    ASSERT_EQ(listing.wait_for(std::chrono::seconds(2)), std::future_status::ready) << "the listing waited";
    auto busy = listing.get();
    ASSERT_FALSE(busy);
    EXPECT_EQ(busy.error(), "FTP connection is currently busy with a transfer.");
  }
  EXPECT_EQ(state->last_activity->load(), 5u);

  // A holder that failed leaves the lock unusable: busy as well.
  poison(**session);
  auto after = list_ftp_files(*state, "/", options);
  ASSERT_FALSE(after);
  EXPECT_EQ(after.error(), "FTP connection is currently busy with a transfer.");
}

// Goes through the refusals that come before any blocking job: no session, a bad path, and a
// poisoned session lock.
TEST_F(ListFtpFiles, RefusesBeforeTouchingTheSession) {
  auto none = list_ftp_files(*state, "/", options);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "Not connected");

  ScriptedServer server;
  connect(server);
  // The CR LF would end the CWD command and send the rest as a second one, so the path must be
  // refused as a whole.
  auto injected = list_ftp_files(*state, "/x\r\nDELE y", options);
  ASSERT_FALSE(injected);
  EXPECT_EQ(injected.error(), "Invalid file name: /x\r\nDELE y");

  // This is the lock of the session slot, not the connection lock, so `borrow_session` gives the
  // error.
  poison(state->session->lock);
  auto poisoned = list_ftp_files(*state, "/", options);
  ASSERT_FALSE(poisoned);
  EXPECT_EQ(poisoned.error(), "Failed to lock App state");
  // Only the commands of the connect are there, so neither refused listing sent anything.
  EXPECT_EQ(server.commands(), (std::vector<std::string>{"USER photographer", "PASS ******", "TYPE I"}));
}

}  // namespace
}  // namespace quell::upload
