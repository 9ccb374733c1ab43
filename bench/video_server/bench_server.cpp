// Starts the video server as the application does, prints its port on one
// line and serves until it is killed.
#include <unistd.h>

#include <cstdio>

#include "video_server/video_server.h"

int main() {
  quell::video_server::VideoServerOptions options;
  options.allowed_origin = "app://localhost";
  uint16_t port = quell::video_server::start_video_server(options);
  std::printf("%u\n", port);
  std::fflush(stdout);
  for (;;) ::pause();
}
