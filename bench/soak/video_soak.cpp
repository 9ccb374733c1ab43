// Video requests that end badly, over and over: downloads dropped after the
// first bytes and requests the server cannot read, with the process's
// descriptors, threads and memory printed before and after. Nothing may
// stay open once the clients are gone.
//   video_soak <work dir> <requests>
#include <dirent.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/raw_http_client.h"
#include "video_server/video_server.h"

namespace {

long status_value(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0 && line[std::char_traits<char>::length(key)] == ':')
      return std::atol(line.c_str() + std::char_traits<char>::length(key) + 1);
  return -1;
}

long descriptors() {
  long n = 0;
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    while (::readdir(dir)) ++n;
    ::closedir(dir);
  }
  return n - 3;
}

void print(const char* when, long done) {
  std::printf("%-8s %7ld  VmRSS %6ld MB  threads %4ld  descriptors %4ld\n", when, done,
              status_value("VmRSS") / 1024, status_value("Threads"), descriptors());
  std::fflush(stdout);
}

}  // namespace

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

  print("before", 0);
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
    if ((i + 1) % std::max(1L, total / 5) == 0) print("requests", i + 1);
  }
  std::this_thread::sleep_for(std::chrono::seconds(2));
  print("settled", total);
  std::printf("answered %ld of %ld\n", answered, total);
  return 0;
}
