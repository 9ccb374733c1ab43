#pragma once
// One answer of the video server: status and header fields, then either a
// small text body or a span of an open file.
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <cstdint>
#include <string>
#include <string_view>

#include "video_server/served_file.h"

namespace quell::video_server {

namespace http = boost::beast::http;

// Requests are read without their bodies: no route takes one.
using Request = http::request<http::empty_body>;

struct Reply {
  http::response_header<> head;
  std::string body;
  // When valid, `length` bytes from `offset` follow the header.
  UniqueFd file;
  uint64_t offset = 0;
  uint64_t length = 0;
};

// A reply with `body` and its Content-Length (and Content-Type when given).
Reply text_reply(http::status status, std::string body = {}, std::string_view content_type = {});

// Keeps the status and every header field, Content-Length included, but
// sends no body: the answer to HEAD.
void drop_body(Reply& reply);

}  // namespace quell::video_server
