#pragma once
// One client connection of the video server.
#include <boost/asio/ip/tcp.hpp>
#include <exception>
#include <memory>

#include "video_server/router.h"

namespace quell::video_server {

// Serves requests on `socket` (keep-alive, in order) as a task of its own on
// the socket's executor, until the client leaves, asks to close, stays idle
// too long or stops taking bytes. Owns the socket and every file it opens.
void serve_connection(boost::asio::ip::tcp::socket socket, std::shared_ptr<const Router> router);

// Writes to the log why a server task ended by an exception: `what`, then
// the exception's text. Nothing for a task that ended normally.
void log_task_failure(std::exception_ptr failure, const char* what);

}  // namespace quell::video_server
