/*
 * Turns Beast's read errors into the status to answer with, and checks a parsed header block for
 * repeated fields; neither function keeps any state.
 */
#include "common/http_refusal.h"

#include <boost/beast/http/error.hpp>

namespace quell {

namespace http = boost::beast::http;

std::optional<http::status> read_failure_status(const boost::beast::error_code& error) {
  // Error numbers are unique only within their category, so anything from another one, such as a
  // socket error, must leave before the cast below.
  if (error.category() != http::make_error_code(http::error::end_of_stream).category()) return std::nullopt;
  switch (static_cast<http::error>(error.value())) {
    case http::error::end_of_stream:
    case http::error::partial_message:
      return std::nullopt;
    case http::error::header_limit:
      return http::status::request_header_fields_too_large;
    case http::error::body_limit:
      return http::status::payload_too_large;
    default:
      return http::status::bad_request;
  }
}

bool repeats_host_or_origin(const http::fields& fields) {
  return fields.count(http::field::host) > 1 || fields.count(http::field::origin) > 1;
}

}  // namespace quell
