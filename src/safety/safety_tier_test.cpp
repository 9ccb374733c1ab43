// The safety tier against the fake geocoder and census data service: the
// requests it sends, the reference values, the bounds, the values that
// mean "no estimate", and failure texts that keep the key and the address.
#include "safety/safety_tier.h"

#include <gtest/gtest.h>

#include <chrono>

#include "tests/fake_google/fake_google_process.h"

namespace quell::safety {
namespace {

using testing::FakeGoogleServer;

// The fake is seeded with this key as the accepted one, and the failure test searches error texts
// for it and for "Oak" from the address below.
const std::string kKey = "0123456789abcdef0123456789abcdef01234567";
const std::string kAddress = "12 Oak Ln, Houston, TX";

// Builds a geocoder answer with one match. The extra brace level turns each geography into a
// one-element array of objects, which is the shape that the "/0/" steps of the pointers in
// place_address walk through.
json geocoded(const std::string& city, const std::string& state, const std::string& county, const std::string& tract) {
  return {{"result",
           {{"addressMatches",
             {{{"addressComponents", {{"city", city}}},
               {"geographies",
                {{"Census Tracts", {{{"TRACT", tract}}}},
                 {"States", {{{"GEOID", state}}}},
                 {"Counties", {{{"COUNTY", county}}}}}}}}}}}};
}

// A header row, then one data row with the value as text in the first column. The state, county
// and tract columns stay fixed even for cases placed elsewhere, so the expected tiers do not
// depend on them.
json rows(const std::string& value) {
  return json::array({json::array({"B25077_001E", "state", "county", "tract"}), json::array({value, "48", "201", "310100"})});
}

// Points both services at the one fake, so fake.requests() lists geocoder and data requests
// together in the order sent. The stall timeout of one second is what lets the stalled data
// request end well inside that test's five-second bound.
SafetyConfig config_for(const FakeGoogleServer& fake) {
  SafetyConfig config;
  config.geocoder_base_url = fake.origin();
  config.census_data_base_url = fake.origin();
  config.census_api_key = kKey;
  config.http.extra_ca_file = fake.ca_file();
  config.http.timeouts.connect = std::chrono::milliseconds(2000);
  config.http.timeouts.stall = std::chrono::milliseconds(1000);
  return config;
}

// Adds to `seed` a geocoder answer placing `address` as `place`, and the
// census answer `data` for its tract (tracts are told apart by number).
void place_address(json& seed, const std::string& address, const json& place, const json& data) {
  seed["geocoder"][address] = {{"body", place}};
  seed["census"]["key"] = kKey;
  // Yields an empty text for a code that is absent or not a string, so malformed places can be
  // seeded without an exception. A numeric TRACT in state 48, county 201, for example, is filed
  // under "48/201/".
  auto code = [&](const char* pointer) {
    json::json_pointer p(pointer);
    return place.contains(p) && place.at(p).is_string() ? place.at(p).get<std::string>() : std::string();
  };
  std::string tract = code("/result/addressMatches/0/geographies/Census Tracts/0/TRACT");
  std::string state = code("/result/addressMatches/0/geographies/States/0/GEOID");
  std::string county = code("/result/addressMatches/0/geographies/Counties/0/COUNTY");
  // A second address with the same three codes would overwrite this entry, so tests that need
  // different data per address must vary a code.
  seed["census"]["tracts"][state + "/" + county + "/" + tract] = data;
}

json seed_for(const json& place, const json& data) {
  json seed = json::object();
  place_address(seed, kAddress, place, data);
  return seed;
}

// Turns a failure into "error: ..." so that a comparison prints the cause instead of reading a
// tier from an outcome that has none.
std::string tier_of(const Outcome<Json>& answer) { return answer ? (*answer)["tier"].get<std::string>() : "error: " + answer.error(); }

TEST(SafetyTier, SendsTheEncodedAddressThenTheTractsDataRequest) {
  // The leading space and trailing tab must reach the geocoder untrimmed. The accented letter is
  // encoded byte by byte as %C3%B4, a space becomes %20 rather than a plus sign, and "~_.-" stay
  // as they are.
  std::string address = " 12 Oak Ln, #4 Côte~_.-\t";
  json seed = seed_for(geocoded("Houston", "48", "201", "310100"), rows("329000"));
  // seed_for files the data under kAddress's tract; giving the odd address the same place lets its
  // data request find that row.
  seed["geocoder"][address] = {{"body", geocoded("Houston", "48", "201", "310100")}};
  FakeGoogleServer fake(seed);
  auto answer = calculate_safety_tier(address, config_for(fake));
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(answer->dump(), R"({"tier":"green"})");

  auto sent = fake.requests();
  // Stops the test here on a wrong count, since the lines below index both entries.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0]["target"],
            "/geocoder/geographies/onelineaddress?address=%2012%20Oak%20Ln%2C%20%234%20C%C3%B4te~_.-%09"
            "&benchmark=Public_AR_Current&vintage=Current_Current&format=json");
  EXPECT_EQ(sent[0]["user_agent"], "HarrowdaleHelper/2.0 NativeCore");
  // Compared as the raw target, so the two plus signs and the unescaped colons are part of what is
  // checked.
  EXPECT_EQ(sent[1]["target"],
            "/data/2024/acs/acs5?get=B25077_001E&for=tract:310100&in=state:48++county:201&key=" + kKey);
  EXPECT_EQ(sent[1]["user_agent"], "");
}

TEST(SafetyTier, BlankAddressIsGreenWithoutARequest) {
  FakeGoogleServer fake(json::object());
  // The last entry consists of multi-byte characters: white space outside ASCII counts as blank
  // too.
  for (const char* address : {"", "   ", "\t\n", "\xE2\x80\x83\xC2\xA0"}) {
    EXPECT_EQ(tier_of(calculate_safety_tier(address, config_for(fake))), "green") << address;
  }
  // Green alone could also come from a lookup; the empty request list shows that the answer is
  // given before the geocoder is asked.
  EXPECT_TRUE(fake.requests().empty());
}

// Both bounds belong to the lower tier: with a reference of 329000, 246750 is exactly 75 % and
// yellow, 164500 is exactly 50 % and red, and 164501 is yellow again. An unreadable value counts
// as 350000, which is about 106 % of 329000 but only about 54 % of Frisco's 652000.
TEST(SafetyTier, TierFromTheValueAndThePlacesReference) {
  struct Case {
    json place;
    std::string value;
    const char* tier;
  };
  const Case cases[] = {
      {geocoded("Houston", "48", "201", "310100"), "329000", "green"},    // 100 %
      {geocoded("HOUSTON", "48", "201", "310100"), "246750", "yellow"},   // exactly 75 %
      {geocoded("Houston", "48", "201", "310100"), "164500", "red"},      // exactly 50 %
      {geocoded("Houston", "48", "201", "310100"), "164501", "yellow"},
      {geocoded("Houston", "48", "201", "310100"), "-5", "red"},
      {geocoded("Houston", "48", "201", "310100"), "", "green"},          // unreadable: 350000 of 329000
      {geocoded("Frisco", "48", "085", "310100"), "", "yellow"},          // 350000 of 652000
      {geocoded("Houston ", "48", "201", "310100"), "230000", "yellow"},  // no city: county 201, 329000
      {geocoded("Nowhere", "48", "201", "310100"), "230000", "yellow"},
      {geocoded("Nowhere", "06", "201", "310100"), "230000", "yellow"},   // another state: 350000
      {geocoded("Nowhere", "48", "20", "310100"), "180000", "yellow"},    // two characters: 350000
      {geocoded("Nowhere", "48", "999", "310100"), "175000", "red"},      // other county: 350000
      {geocoded("Nowhere", "48", "453", "310100"), "264500", "red"},      // 50 % of 529000
      {geocoded("Nowhere", "48", "201", "310100"), "nan", "green"},
      {geocoded("Nowhere", "48", "201", "310100"), "-inf", "red"},
      {geocoded("Nowhere", "48", "201", "310100"), " 329000", "green"},   // white space: unreadable
      {geocoded("Nowhere", "48", "201", "310100"), "1e3", "red"},
  };
  json seed = json::object();
  int n = 0;
  for (const auto& c : cases) {
    json place = c.place;
    // Each case gets its own tract number, starting at 1, because many share state 48 and county
    // 201 and would otherwise replace each other's data in the single seed.
    place["result"]["addressMatches"][0]["geographies"]["Census Tracts"][0]["TRACT"] = std::to_string(++n);
    place_address(seed, "address " + std::to_string(n), place, rows(c.value));
  }
  FakeGoogleServer fake(seed);
  // Restarts the numbering so that this loop asks for the same "address N" that the first loop
  // seeded for the case.
  n = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(tier_of(calculate_safety_tier("address " + std::to_string(++n), config_for(fake))), c.tier)
        << c.place.dump() << " value " << c.value;
  }
}

// The request count tells where the lookup stopped: 1 means the geocoder's answer gave no usable
// codes, 2 means the data request was sent but its answer held no value.
TEST(SafetyTier, UnknownWhenNoValueIsAvailable) {
  struct Case {
    const char* why;
    json place;
    json data;
    size_t requests;
  };
  const json header_only = json::array({json::array({"B25077_001E", "state", "county", "tract"})});
  // Codes must be strings of acceptable characters before they enter the data request. The tract
  // "3101&for=x" would add a second "for" parameter to the query, so it has to end after one
  // request.
  const Case cases[] = {
      {"no address match", json{{"result", {{"addressMatches", json::array()}}}}, rows("1"), 1},
      {"another shape", json::array({1, 2}), rows("1"), 1},
      {"tract is a number", json::parse(R"({"result":{"addressMatches":[{"geographies":{"Census Tracts":[{"TRACT":310100}],"States":[{"GEOID":"48"}],"Counties":[{"COUNTY":"201"}]}}]}})"),
       rows("1"), 1},
      {"tract with letters", geocoded("Houston", "48", "201", "3101&for=x"), rows("1"), 1},
      {"county with a space", geocoded("Houston", "48", "2 1", "310100"), rows("1"), 1},
      {"only the header row", geocoded("Houston", "48", "201", "310100"), header_only, 2},
      {"empty value row", geocoded("Houston", "48", "201", "310100"), json::array({header_only[0], json::array()}), 2},
      {"value is null", geocoded("Houston", "48", "201", "310100"), json::parse(R"([["B"],[null]])"), 2},
      {"not rows", geocoded("Houston", "48", "201", "310100"), json{{"error", "x"}}, 2},
  };
  for (const auto& c : cases) {
    // A new fake for each case keeps the request count from including earlier cases.
    FakeGoogleServer fake(seed_for(c.place, c.data));
    EXPECT_EQ(tier_of(calculate_safety_tier(kAddress, config_for(fake))), "unknown") << c.why;
    EXPECT_EQ(fake.requests().size(), c.requests) << c.why;
  }
  // These texts read as ordinary negative numbers and would come out red, as "-5" does in the tier
  // test, if they were not singled out before the comparison.
  for (const char* sentinel : {"-666666666", "-999999999", "-888888888", "-555555555", "-333333333", "-222222222"}) {
    FakeGoogleServer fake(seed_for(geocoded("Houston", "48", "201", "310100"), rows(sentinel)));
    EXPECT_EQ(tier_of(calculate_safety_tier(kAddress, config_for(fake))), "unknown") << sentinel;
  }
}

TEST(SafetyTier, GeocoderFailures) {
  json seed = seed_for(geocoded("Houston", "48", "201", "310100"), rows("1"));
  // The status line decides the error here; the exact comparison below also shows that the HTML
  // body is left out of it.
  seed["geocoder"]["refused"] = {{"status", 503}, {"raw", "<html>busy</html>"}};
  // The body repeats the address, so the search further down can tell whether the decoding error
  // quotes what was received.
  seed["geocoder"]["garbled"] = {{"status", 200}, {"raw", "<html>refused for garbled</html>"}};
  FakeGoogleServer fake(seed);
  EXPECT_EQ(calculate_safety_tier("refused", config_for(fake)).error(), "Geocoder rejected request: 503 Service Unavailable");
  auto garbled = calculate_safety_tier("garbled", config_for(fake));
  ASSERT_FALSE(garbled);
  // rfind with position 0 tests for a prefix, leaving the rest of the parser's wording open.
  EXPECT_EQ(garbled.error().rfind("error decoding response body: parse error at line 1, column 1", 0), 0u) << garbled.error();
  EXPECT_EQ(garbled.error().find("garbled"), std::string::npos);

  SafetyConfig closed = config_for(fake);
  // Replaces just the geocoder's origin, so the failure arises while connecting for the first
  // request.
  closed.geocoder_base_url = "https://127.0.0.1:1";
  EXPECT_EQ(calculate_safety_tier(kAddress, closed).error().rfind("Geocode connection error: ", 0), 0u);
}

TEST(SafetyTier, ACertificateForAnotherHostIsAConnectionError) {
  FakeGoogleServer fake(seed_for(geocoded("Houston", "48", "201", "310100"), rows("1")),
                        testing::ftp::test_certificates().wrong_host);
  auto answer = calculate_safety_tier(kAddress, config_for(fake));
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error().rfind("Geocode connection error: ", 0), 0u) << answer.error();
  EXPECT_NE(answer.error().find("certificate"), std::string::npos) << answer.error();
  // The handshake fails before any request is written, so the address does not reach a server with
  // the wrong certificate.
  EXPECT_TRUE(fake.requests().empty());
}

TEST(SafetyTier, DataFailuresHoldNeitherTheKeyNorTheAddress) {
  json seed = seed_for(geocoded("Houston", "48", "201", "310100"), rows("1"));
  // The status the fake gives to a data request whose key differs from the seeded one.
  seed["census"]["refused_status"] = 403;
  FakeGoogleServer refusing(seed);
  SafetyConfig wrong_key = config_for(refusing);
  wrong_key.census_api_key = "ffffffffffffffffffffffffffffffffffffffff";
  auto refused = calculate_safety_tier(kAddress, wrong_key);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Data pool rejected authorization. Status code: 403 Forbidden");

  json stalling = seed_for(geocoded("Houston", "48", "201", "310100"), rows("1"));
  // Stalls the data path alone; the geocoder still answers, so the lookup gets as far as the
  // request that carries the key.
  stalling["faults"] = {{{"path", "/data/2024/acs/acs5"}, {"stall", true}}};
  FakeGoogleServer silent(stalling);
  auto started = std::chrono::steady_clock::now();
  auto hung = calculate_safety_tier(kAddress, config_for(silent));
  ASSERT_FALSE(hung);
  // The client has to give up by itself through the stall timeout; the bound leaves slack above
  // that one second for slow machines.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  EXPECT_FALSE(hung.error().empty());
  EXPECT_EQ(hung.error().find(kKey), std::string::npos) << hung.error();
  EXPECT_EQ(hung.error().find("Oak"), std::string::npos) << hung.error();
  // The geocoder's failures begin with that word, so its absence helps show that the data request
  // was the one that failed.
  EXPECT_EQ(hung.error().find("Geocode"), std::string::npos) << hung.error();
}

TEST(SafetyTier, EstimateTextsThatRead) {
  // The whole text must be a number: "1e" lacks exponent digits, and "0x10" and "1,000" are
  // refused rather than read up to the first odd character. "1e999" is too large for a double and
  // gives infinity, not nullopt.
  const std::pair<const char*, std::optional<double>> cases[] = {
      {"329000", 329000}, {"+1.5", 1.5}, {"-2", -2},      {".5", 0.5},         {"5.", 5},
      {"1e3", 1000},      {"1E-2", 0.01}, {"", std::nullopt}, {" 1", std::nullopt}, {"1 ", std::nullopt},
      {"1,000", std::nullopt}, {"e3", std::nullopt}, {"1e", std::nullopt}, {"0x10", std::nullopt},
      {"nan(1)", std::nullopt}, {"Infinity", INFINITY}, {"-inf", -INFINITY}, {"1e999", INFINITY},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(parse_estimate(text), value) << text;
  // Checked apart from the table because not-a-number never compares equal, even to itself.
  EXPECT_TRUE(std::isnan(*parse_estimate("NaN")));
}

}  // namespace
}  // namespace quell::safety
