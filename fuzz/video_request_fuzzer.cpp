// A request as the loopback servers read it: the header block with its
// refusals (a repeated Host or Origin, a malformed block), then the parts of
// a "/stream" request: the query, the Range header against a file size, and
// the conditional dates.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>

#include "common/http_refusal.h"
#include "video_server/byte_range.h"
#include "video_server/http_date.h"
#include "video_server/stream_query.h"

using namespace quell::video_server;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint64_t file_size = 0;
  if (size >= 8) {
    std::memcpy(&file_size, data, 8);
    file_size %= (uint64_t(1) << 40);
    data += 8;
    size -= 8;
  }
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  namespace http = boost::beast::http;
  http::request_parser<http::empty_body> parser;
  parser.header_limit(16 * 1024);
  boost::beast::error_code ec;
  parser.put(boost::asio::buffer(text.data(), text.size()), ec);
  if (ec) (void)quell::read_failure_status(ec);
  if (parser.is_header_done()) {
    const auto& request = parser.get();
    (void)quell::repeats_host_or_origin(request);
    const std::string_view target(request.target().data(), request.target().size());
    if (auto q = target.find('?'); q != std::string_view::npos) (void)decode_stream_query(target.substr(q + 1));
  }
  (void)decode_stream_query(text);
  (void)form_decode(text);
  const RangeRequest range = parse_range(text, file_size);
  if (range.kind == RangeKind::kSingle && (range.first > range.last || range.last >= file_size)) __builtin_trap();
  if (auto when = parse_http_date(text)) (void)format_http_date(*when);
  return 0;
}
