/*
 * Builds replies with a text body and strips the body from finished ones.
 */
#include "video_server/reply.h"

namespace quell::video_server {

Reply text_reply(http::status status, std::string body, std::string_view content_type) {
  Reply reply;
  reply.head.result(status);
  if (!content_type.empty()) reply.head.set(http::field::content_type, content_type);
  // The size is read before body is moved from below.
  reply.head.set(http::field::content_length, std::to_string(body.size()));
  reply.body = std::move(body);
  return reply;
}

void drop_body(Reply& reply) {
  reply.body.clear();
  reply.file.reset();
  reply.length = 0;
}

}  // namespace quell::video_server
