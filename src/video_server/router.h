#pragma once
// What the video server answers to one request: the Host guard, the CORS
// layer around everything, and the one route "/stream".
#include <cstdint>
#include <string>

#include "video_server/reply.h"
#include "video_server/video_server.h"

namespace quell::video_server {

class Router {
 public:
  // `port` is the bound port, the only one a Host may name.
  Router(VideoServerOptions options, uint16_t port);

  // The complete answer to `request`, CORS headers included. HEAD gets the
  // GET answer without its body.
  Reply answer(const Request& request) const;

 private:
  bool host_allowed(const Request& request) const;
  Reply route(const Request& request) const;
  void add_cors_headers(const Request& request, Reply& reply) const;

  VideoServerOptions options_;
  std::string loopback_host_;
  std::string localhost_host_;
};

}  // namespace quell::video_server
