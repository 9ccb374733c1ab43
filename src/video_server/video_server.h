#pragma once
// The local video server: HTTP on 127.0.0.1 with a system-chosen port,
// streaming local files for the page's video elements.
#include <cstdint>
#include <string>

namespace quell::video_server {

struct VideoServerOptions {
  // The page origin admitted by the CORS layer ("app://localhost", or the
  // serve address's origin).
  std::string allowed_origin;
  // A folder whose files are never served (the configuration folder holds
  // the Google tokens); empty for none.
  std::string protected_dir;
};

// Binds 127.0.0.1:0, starts serving "/stream" on the asynchronous runtime
// for the rest of the process's life and returns the bound port. Stops the
// program when the listener cannot be bound. Broken pipes are ignored from
// then on (a default SIGPIPE is set to ignore), so a client that leaves
// mid-body costs one failed write.
uint16_t start_video_server(const VideoServerOptions& options);

}  // namespace quell::video_server
