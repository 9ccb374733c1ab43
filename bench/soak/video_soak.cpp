// Video requests that end badly, over and over: downloads dropped after the
// first bytes and requests the server cannot read, with the process's
// descriptors, threads and memory printed before and after. Nothing may
// stay open once the clients are gone.
//   video_soak <work dir> <requests>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "bench/soak/process_figures.h"
#include "tests/support/raw_http_client.h"
#include "video_server/video_server.h"

using quell::soak::print_figures;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: video_soak <work dir> <requests>\n");
    return 2;
  }
  std::string dir = argv[1];
  long total = std::atol(argv[2]);
  std::string clip = dir + "/clip.mp4";
  std::ofstream(clip, std::ios::binary) << std::string(64 << 20, 'v');

  quell::video_server::VideoServerOptions options;
  options.allowed_origin = "app://localhost";
  uint16_t port = quell::video_server::start_video_server(options);
  std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
  const std::string malformed[] = {
      "GET /stream?path=" + clip + " HTTP/1.1\r\n" + host + "X-Pad: " + std::string(17000, 'a') + "\r\n\r\n",
      "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n",
      "GET /stream?path=/a b HTTP/1.1\r\n" + host + "\r\n",
      "GET /stream?path=" + clip + " HTTP/1.1\r\n" + host + "Host: evil.example\r\n\r\n",
  };

  print_figures("before", 0);
  long answered = 0;
  for (long i = 0; i < total; ++i) {
    quell::testing::RawHttpClient client(port);
    if (!client.connect()) continue;
    if (i % 2 == 0) {
      // A download dropped with a reset after its first bytes.
      client.send("GET /stream?path=" + clip + " HTTP/1.1\r\n" + host + "\r\n");
      if (!client.receive(4096).empty()) ++answered;
      client.close(true);
    } else if (client.exchange(malformed[(i / 2) % std::size(malformed)])) {
      ++answered;
    }
    if ((i + 1) % std::max(1L, total / 5) == 0) print_figures("requests", i + 1);
  }
  std::this_thread::sleep_for(std::chrono::seconds(2));
  print_figures("settled", total);
  std::printf("answered %ld of %ld\n", answered, total);
  return 0;
}
