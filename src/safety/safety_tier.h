#pragma once
// The safety tier of a street address: the census tract's median value of
// owner-occupied homes against a reference value for its city or county.
#include <string>

#include "common/http_client.h"
#include "common/json.h"
#include "common/outcome.h"

namespace quell::safety {

struct SafetyConfig {
  std::string geocoder_base_url;
  std::string census_data_base_url;
  std::string census_api_key;
  http::ClientOptions http;

  // "geocoder_base_url", "census_data_base_url", "census_api_key" and
  // "test_ca_file" of the deployment.
  static SafetyConfig from_deployment();
};

// {"tier": "green" | "yellow" | "red" | "unknown"}, or the failure's text,
// which never holds the census key nor, for the data request, the address.
Outcome<Json> calculate_safety_tier(const std::string& address, const SafetyConfig& config);

// The tier of a tract value against the reference value of the place.
std::string tier_for(double value, double reference);

// The reference value: the city table on an exact match of the upper-cased
// city, else the county table for Texas ("48") and a three-character
// county code, else 350000.
double reference_value(const std::string& upper_city, const std::string& state, const std::string& county);

// The tract value text as a number: digits with an optional sign, fraction
// and exponent, or the texts of infinity and not-a-number; nullopt for
// anything else (surrounding white space included).
std::optional<double> parse_estimate(const std::string& text);

}  // namespace quell::safety
