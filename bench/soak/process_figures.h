#pragma once
// The figures a soak watches: this process's memory, threads and open
// descriptors, from /proc.
#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace quell::soak {

// "VmRSS" (kB) or "Threads" from /proc/self/status; -1 when missing.
inline long status_value(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0 && line[std::char_traits<char>::length(key)] == ':')
      return std::atol(line.c_str() + std::char_traits<char>::length(key) + 1);
  return -1;
}

inline long descriptors() {
  long n = 0;
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    while (::readdir(dir)) ++n;
    ::closedir(dir);
  }
  return n - 3;  // ".", ".." and the listing's own
}

// One line: `when` (a stage, or what was done `done` times) and the figures.
inline void print_figures(const char* when, long done) {
  std::printf("%-8s %7ld  VmRSS %6ld MB  threads %4ld  descriptors %4ld\n", when, done,
              status_value("VmRSS") / 1024, status_value("Threads"), descriptors());
  std::fflush(stdout);
}

}  // namespace quell::soak
