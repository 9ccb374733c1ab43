/*
 * Rates an address red, yellow or green by setting a census estimate for its tract against a
 * reference value for its city or county. calculate_safety_tier asks the geocoder for the city and
 * the census codes, puts the codes into a second request for the estimate, then works through
 * parse_estimate, reference_value and tier_for. Missing codes or a missing estimate give the tier
 * "unknown"; a failed request or a refused status gives an error.
 */
#include "safety/safety_tier.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <locale.h>
#include <stdlib.h>

#include "common/json_reading.h"
#include "common/unicode_text.h"
#include "shell/deployment.h"

namespace quell::safety {

namespace {

constexpr double kDefaultReference = 350000;
// What the estimate is replaced by when its text is not a number.
constexpr double kUnreadableValue = 350000;

// name is compared exactly: an upper-case city name in kCities, a three-digit county code in
// kTexasCounties.
struct Reference {
  const char* name;
  double value;
};

constexpr Reference kCities[] = {
    {"KATY", 335000},       {"GARLAND", 312000},    {"ROUND ROCK", 396000},    {"PLANO", 498000},
    {"HOUSTON", 329000},    {"RICHARDSON", 400000}, {"AUSTIN", 529000},        {"MCKINNEY", 478000},
    {"FORT WORTH", 348000}, {"FRISCO", 652000},     {"FULSHEAR", 530000},      {"SUGAR LAND", 420000},
    {"DALLAS", 420000},     {"CONVERSE", 250000},   {"SAN ANTONIO", 307000},   {"DENTON", 385000},
    {"ARLINGTON", 318000},  {"PFLUGERVILLE", 364000}, {"IRVING", 372000},      {"GEORGETOWN", 430000},
    {"GRAND PRAIRIE", 265000}, {"SPRING", 361000},  {"CEDAR PARK", 420000},    {"THE WOODLANDS", 500000},
    {"BOERNE", 380000},     {"LEANDER", 450000},    {"NEW BRAUNFELS", 360000},
};

constexpr Reference kTexasCounties[] = {
    {"029", 307000}, {"113", 379000}, {"439", 358000}, {"453", 529000},
    {"201", 329000}, {"085", 500000}, {"121", 467000},
};

// The census data service writes these in place of an estimate it does not
// have: no value is available.
constexpr double kMissingEstimates[] = {-666666666, -999999999, -888888888, -555555555, -333333333, -222222222};

constexpr const char* kUserAgent = "User-Agent: HarrowdaleHelper/2.0 NativeCore";

Json answer(const std::string& tier) { return Json{{"tier", tier}}; }

std::string text_at(const json& doc, const char* pointer) {
  // A missing path, a value that is not a string and a JSON exception all become an empty text.
  // The caller can treat them alike: an empty code fails is_census_code, and an empty city matches
  // no table entry.
  try {
    json::json_pointer p(pointer);
    if (!doc.contains(p)) return "";
    const json& v = doc.at(p);
    return v.is_string() ? v.get<std::string>() : std::string();
  } catch (const json::exception&) {
    return "";
  }
}

// Census codes go into the data request's query as they are: only digits
// are let through.
bool is_census_code(const std::string& code) {
  return !code.empty() && std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The data service's rows when the body is an array of arrays of strings.
std::optional<std::vector<std::vector<std::string>>> read_rows(const std::string& body) {
  auto doc = parse_json_located(body);
  if (!doc || !doc->is_array()) return std::nullopt;
  std::vector<std::vector<std::string>> rows;
  for (const auto& row : *doc) {
    if (!row.is_array()) return std::nullopt;
    std::vector<std::string> cells;
    for (const auto& cell : row) {
      // One cell that is not a string, such as null, discards the whole body;
      // calculate_safety_tier then answers "unknown".
      if (!cell.is_string()) return std::nullopt;
      cells.push_back(cell.get<std::string>());
    }
    rows.push_back(std::move(cells));
  }
  return rows;
}

// Removes every occurrence of the secret texts from a failure description.
std::string without(std::string text, const std::vector<std::string>& secrets) {
  for (const auto& secret : secrets) {
    // find reports an empty text at position 0 every time, so without this skip an unset key would
    // make the loop below endless.
    if (secret.empty()) continue;
    for (size_t at; (at = text.find(secret)) != std::string::npos;) text.replace(at, secret.size(), "…");
  }
  return text;
}

}  // namespace

SafetyConfig SafetyConfig::from_deployment() {
  SafetyConfig config;
  config.geocoder_base_url = shell::deployment_text("geocoder_base_url");
  config.census_data_base_url = shell::deployment_text("census_data_base_url");
  config.census_api_key = shell::deployment_text("census_api_key");
  config.http.extra_ca_file = shell::deployment_text("test_ca_file");
  return config;
}

std::optional<double> parse_estimate(const std::string& text) {
  std::string_view s = text;
  bool negative = false;
  // from_chars does not accept a leading plus, so the sign is taken off here and put back on
  // return.
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  auto lower = [](std::string_view v) {
    std::string out(v);
    for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return out;
  };
  std::string word = lower(s);
  if (word == "inf" || word == "infinity") return negative ? -INFINITY : INFINITY;
  if (word == "nan") return NAN;
  // Digits, an optional fraction, an optional exponent: nothing else.
  size_t i = 0, int_digits = 0, frac_digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++int_digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++frac_digits;
  }
  // Either side of the point may be empty, so "5." and ".5" pass, but "." alone has no digits.
  if (int_digits + frac_digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exp_digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exp_digits;
    if (exp_digits == 0) return std::nullopt;
  }
  // Leftover characters refuse the whole text: "350,000" stops at the comma.
  if (i != s.size()) return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (end != s.data() + s.size()) return std::nullopt;
  // from_chars leaves value at 0 in this case, so the text is read a second time: "1e400" becomes
  // infinity.
  if (ec == std::errc::result_out_of_range) {
    // Too large or too small to hold: the nearest the type has (infinity
    // or zero), read in the C locale whatever the user's locale is.
    static locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
    value = strtod_l(std::string(s).c_str(), nullptr, c_locale);
  }
  return negative ? -value : value;
}

// A known city decides before state or county is looked at. County codes repeat from state to
// state, so the county table is used only under state "48": for a city not in the table, county
// "113" gives 379000 there and 350000 under another state.
double reference_value(const std::string& upper_city, const std::string& state, const std::string& county) {
  for (const auto& city : kCities) {
    if (upper_city == city.name) return city.value;
  }
  if (state == "48" && county.size() == 3) {
    for (const auto& c : kTexasCounties) {
      if (county == c.name) return c.value;
    }
    return kDefaultReference;
  }
  return kDefaultReference;
}

// Both limits belong to the lower tier. Against 329000, a value of 164500 is 50 percent and red,
// 246750 is 75 percent and yellow, and anything above that is green. NaN also gives green.
std::string tier_for(double value, double reference) {
  double ratio = value / reference * 100;
  if (std::isnan(ratio)) return "green";
  if (ratio <= 50) return "red";
  if (ratio <= 75) return "yellow";
  return "green";
}

Outcome<Json> calculate_safety_tier(const std::string& address, const SafetyConfig& config) {
  if (trim_unicode_space(address).empty()) return answer("green");
  http::Client client(config.http);

  http::Request geocode;
  geocode.url = config.geocoder_base_url + "/geocoder/geographies/onelineaddress?address=" +
                http::percent_encode(address) + "&benchmark=Public_AR_Current&vintage=Current_Current&format=json";
  geocode.headers.push_back(kUserAgent);
  auto located = client.send(geocode);
  if (!located) {
    return fail("Geocode connection error: " + without(located.error(), {config.census_api_key}));
  }
  if (located->status < 200 || located->status > 299) {
    return fail("Geocoder rejected request: " + http::status_text(located->status));
  }
  auto place = parse_json_located(located->body);
  if (!place) return fail("error decoding response body: " + place.error());

  std::string city = unicode_upper(text_at(*place, "/result/addressMatches/0/addressComponents/city"));
  std::string tract = text_at(*place, "/result/addressMatches/0/geographies/Census Tracts/0/TRACT");
  std::string state = text_at(*place, "/result/addressMatches/0/geographies/States/0/GEOID");
  std::string county = text_at(*place, "/result/addressMatches/0/geographies/Counties/0/COUNTY");
  // An address with no match has empty codes and ends here, before the data request is built.
  if (!is_census_code(tract) || !is_census_code(state) || !is_census_code(county)) return answer("unknown");

  http::Request data;
  data.url = config.census_data_base_url + "/data/2024/acs/acs5?get=B25077_001E&for=tract:" + tract +
             "&in=state:" + state + "++county:" + county + "&key=" + http::percent_encode(config.census_api_key);
  auto estimate = client.send(data);
  if (!estimate) return fail(without(estimate.error(), {config.census_api_key, address}));
  if (estimate->status < 200 || estimate->status > 299) {
    return fail("Data pool rejected authorization. Status code: " + http::status_text(estimate->status));
  }
  auto rows = read_rows(estimate->body).value_or(std::vector<std::vector<std::string>>{});
  // Row 0 holds the column names; the estimate is the first cell of row 1, as its variable is the
  // one requested by get=.
  if (rows.size() < 2 || rows[1].empty()) return answer("unknown");

  // An unreadable estimate is still rated: 350000 against 652000 for FRISCO is about 54 percent,
  // so yellow.
  double value = parse_estimate(rows[1][0]).value_or(kUnreadableValue);
  // These must be caught before the rating: as negative numbers they would give a ratio below 50
  // and so "red".
  if (std::find(std::begin(kMissingEstimates), std::end(kMissingEstimates), value) != std::end(kMissingEstimates)) {
    return answer("unknown");
  }
  return answer(tier_for(value, reference_value(city, state, county)));
}

}  // namespace quell::safety
