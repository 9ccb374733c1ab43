#pragma once
// What the loopback HTTP servers (serve mode, the video server) answer to a
// request they cannot or will not read: a status, then the connection ends.
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/fields.hpp>
#include <boost/beast/http/status.hpp>
#include <optional>

namespace quell {

// The status for a request whose reading failed: 431 for a header block
// over the limit, 413 for a body over it, 400 for anything malformed (a
// bad request line or target, an HTTP/2 preface, a bad length). nullopt
// when the peer left or went quiet: there is no one to answer.
std::optional<boost::beast::http::status> read_failure_status(const boost::beast::error_code& error);

// True when the header block gives Host or Origin more than once: a second
// value must not ride along behind a good first one.
bool repeats_host_or_origin(const boost::beast::http::fields& fields);

}  // namespace quell
