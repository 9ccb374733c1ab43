// The strict date and time readers and their four failure texts.
#include "common/strict_time.h"

#include <gtest/gtest.h>

namespace quell {
namespace {

// One input and the text its refusal must carry.
struct Case {
  const char* text;
  const char* error;  // nullptr: it reads
};

// Each case reads, or fails with exactly its text.
template <class Parser, size_t N>
void expect_cases(Parser parse, const Case (&cases)[N]) {
  for (const auto& c : cases) {
    auto read = parse(c.text);
    if (c.error) {
      // The assertion comes first because error() on a successful outcome would throw. A failed
      // ASSERT leaves this helper, so the remaining cases of the table are not tried.
      ASSERT_FALSE(read) << c.text;
      EXPECT_EQ(read.error(), c.error) << c.text;
    } else {
      // The streamed message is evaluated only when the assertion fails, which is when error() may
      // be read.
      ASSERT_TRUE(read) << c.text << ": " << read.error();
    }
  }
}

// "25-03-07" fails at the "-" where a third year digit is due, and "2025-03" runs out where the
// second "-" is due. "2025-02-30" passes the 1 to 31 range and is refused by the calendar check,
// while 2024-02-29 reads because 2024 is a leap year.
TEST(StrictTime, DateReadsOnlyTheYearMonthDayForm) {
  const Case cases[] = {
      {"2025-03-07", nullptr},
      {"2025-3-7", nullptr},
      {"2024-02-29", nullptr},
      {"2025/03/07", kInvalidCharactersText},
      {"25-03-07", kInvalidCharactersText},
      {"2025-03", kPrematureEndText},
      {"", kPrematureEndText},
      {"2025-03-07x", kTrailingInputText},
      {"2025-03-07 ", kTrailingInputText},
      {"2025-13-01", kOutOfRangeText},
      {"2025-00-10", kOutOfRangeText},
      {"2025-02-30", kOutOfRangeText},
      {"2025-02-29", kOutOfRangeText},
  };
  expect_cases(parse_date_ymd, cases);
  // The table only shows that the short form reads; this pins the value it gives.
  auto day = parse_date_ymd("2025-3-7");
  EXPECT_EQ(*day, date::year{2025} / 3 / 7);
}

// "9:00am" and "09:00:00" are complete after the minutes, so the rest is trailing input. "-1:00"
// fails on its sign, which is no digit, before any range is looked at.
TEST(StrictTime, ClockReadsHoursAndMinutesOfTheDay) {
  const Case cases[] = {
      {"9:00am", kTrailingInputText}, {"09:00:00", kTrailingInputText}, {"9.30", kInvalidCharactersText},
      {"09", kPrematureEndText},      {"09:", kPrematureEndText},       {"24:00", kOutOfRangeText},
      {"12:60", kOutOfRangeText},     {"-1:00", kInvalidCharactersText},
  };
  expect_cases(parse_time_hm, cases);
  EXPECT_EQ(parse_time_hm("9:05")->count(), 9 * 60 + 5);
  EXPECT_EQ(parse_time_hm("23:59")->count(), 23 * 60 + 59);
  EXPECT_EQ(parse_time_hm("0:0")->count(), 0);
}

TEST(StrictTime, Rfc3339GivesTheInstant) {
  struct Instantly {
    const char* text;
    const char* utc;
    uint32_t nanos;
  };
  // The offsets push the result over a day and a year boundary, and in the other direction with a
  // positive one: 14:05 at +02:30 is 11:35 UTC. That case also covers the lower-case "t" and a
  // fraction.
  const Instantly cases[] = {
      {"2025-03-01T00:00:00-06:00", "2025-03-01T06:00:00Z", 0},
      {"2025-03-01T23:59:59-06:00", "2025-03-02T05:59:59Z", 0},
      {"2025-07-04T14:05:00Z", "2025-07-04T14:05:00Z", 0},
      {"2025-07-04t14:05:00.25+02:30", "2025-07-04T11:35:00Z", 250000000},
      {"2025-12-31T23:30:00-01:00", "2026-01-01T00:30:00Z", 0},
  };
  for (const auto& c : cases) {
    auto read = parse_rfc3339(c.text);
    ASSERT_TRUE(read) << c.text << ": " << read.error();
    // Comparing the formatted text tests format_rfc3339_utc along with the parser.
    EXPECT_EQ(format_rfc3339_utc(read->seconds), c.utc) << c.text;
    EXPECT_EQ(read->nanos, c.nanos) << c.text;
  }
}

// Unlike the plain date, the timestamp demands two-digit months and days, so "2025-3-1" is
// refused. A missing zone is a premature end, a "." needs at least one digit after it, and a
// second time after "Z" is trailing input.
TEST(StrictTime, Rfc3339FailuresNameTheFault) {
  const Case cases[] = {
      {"2025-3-1T00:00:00-06:00", kInvalidCharactersText},
      {"T00:00:00-06:00", kInvalidCharactersText},
      {"2025-03-01X00:00:00Z", kInvalidCharactersText},
      {"2025-03-01T00:00:00", kPrematureEndText},
      {"2025-03-01T00:00", kPrematureEndText},
      {"2025-03-01T00:00:00.Z", kInvalidCharactersText},
      {"2025-03-01T00:00:00-06:00x", kTrailingInputText},
      {"2025-03-01T00:00:00ZT00:00:00-06:00", kTrailingInputText},
      {"2025-02-30T00:00:00-06:00", kOutOfRangeText},
      {"2025-03-01T24:00:00Z", kOutOfRangeText},
      {"2025-03-01T00:00:00+24:00", kOutOfRangeText},
  };
  expect_cases(parse_rfc3339, cases);
}

}  // namespace
}  // namespace quell
