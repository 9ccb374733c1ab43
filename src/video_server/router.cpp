/*
 * Decides the answer to one request in a fixed order: one that repeats_host_or_origin flags gets
 * 400, a wrong Host 403, a CORS preflight an empty 200, and the rest goes to the one route. Every
 * answer passes through add_cors_headers last, refusals included. The methods that answer are
 * const and change no member, so no request affects the next through the router.
 */
#include "video_server/router.h"

#include <strings.h>

#include "common/http_refusal.h"
#include "video_server/stream_file.h"

namespace quell::video_server {

namespace {

constexpr std::string_view kVary = "origin, access-control-request-method, access-control-request-headers";

// An OPTIONS request without this header is no preflight; route answers it 405 on /stream and 404
// elsewhere.
bool is_preflight(const Request& request) {
  return request.method() == http::verb::options && request.count(http::field::access_control_request_method) > 0;
}

}  // namespace

Router::Router(VideoServerOptions options, uint16_t port)
    : options_(std::move(options)),
      loopback_host_("127.0.0.1:" + std::to_string(port)),
      localhost_host_("localhost:" + std::to_string(port)) {}

// Only a Host naming this server on loopback is answered: a page whose
// domain was pointed at 127.0.0.1 (DNS rebinding) still sends its own name.
bool Router::host_allowed(const Request& request) const {
  auto it = request.find(http::field::host);
  if (it == request.end()) return false;
  std::string_view host = it->value();
  // The port must be present and equal. The sizes are compared first because strncasecmp looks at
  // only host.size() characters, and a shorter Host would otherwise match as a prefix.
  return host == loopback_host_ ||
         (host.size() == localhost_host_.size() &&
          ::strncasecmp(host.data(), localhost_host_.data(), host.size()) == 0);
}

Reply Router::route(const Request& request) const {
  std::string_view target = request.target();
  size_t question = target.find('?');
  std::string_view path = target.substr(0, question);
  std::string_view query = question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
  if (path != "/stream") return text_reply(http::status::not_found);
  if (request.method() != http::verb::get && request.method() != http::verb::head) {
    Reply reply = text_reply(http::status::method_not_allowed);
    reply.head.set(http::field::allow, "GET,HEAD");
    return reply;
  }
  auto decoded = decode_stream_query(query);
  if (!decoded) {
    return text_reply(http::status::bad_request, "Failed to deserialize query string: " + decoded.error(),
                      "text/plain; charset=utf-8");
  }
  return stream_file(*decoded, request, options_.protected_dir);
}

void Router::add_cors_headers(const Request& request, Reply& reply) const {
  auto origin = request.find(http::field::origin);
  if (origin != request.end() && !options_.allowed_origin.empty() && origin->value() == options_.allowed_origin) {
    reply.head.set(http::field::access_control_allow_origin, options_.allowed_origin);
  }
  // Set even when the origin is not allowed, so that a cache keeps answers for different origins
  // apart.
  reply.head.set(http::field::vary, kVary);
}

Reply Router::answer(const Request& request) const {
  Reply reply;
  // This comes first because find, used by the later checks, sees only the first field of a name.
  if (repeats_host_or_origin(request)) {
    reply = text_reply(http::status::bad_request);
  } else if (!host_allowed(request)) {
    reply = text_reply(http::status::forbidden);
  } else if (is_preflight(request)) {
    reply = text_reply(http::status::ok);
    reply.head.set(http::field::access_control_allow_methods, "*");
    reply.head.set(http::field::access_control_allow_headers, "*");
  } else {
    reply = route(request);
    // The GET path has run in full, so Content-Length still tells what a GET would send; a file it
    // opened is closed here.
    if (request.method() == http::verb::head) drop_body(reply);
  }
  add_cors_headers(request, reply);
  return reply;
}

}  // namespace quell::video_server
