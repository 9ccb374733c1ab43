// The video server's request readers: the header block, the query decoder,
// the range and date parsers. Input: a header block, or lines after it.
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/http_refusal.h"
#include "video_server/byte_range.h"
#include "video_server/http_date.h"
#include "video_server/stream_query.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace http = boost::beast::http;
  using namespace quell::video_server;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  http::request_parser<http::empty_body> parser;
  parser.header_limit(16 * 1024);
  boost::beast::error_code ec;
  parser.put(boost::asio::buffer(text.data(), text.size()), ec);
  if (ec) (void)quell::read_failure_status(ec);
  if (parser.is_header_done()) {
    const auto& request = parser.get();
    (void)quell::repeats_host_or_origin(request);
    std::string_view target(request.target().data(), request.target().size());
    if (auto q = target.find('?'); q != std::string_view::npos) (void)decode_stream_query(target.substr(q + 1));
  }
  (void)decode_stream_query(text);
  (void)form_decode(text);
  (void)parse_range(text, size * 977);
  (void)parse_http_date(text);
  return 0;
}
