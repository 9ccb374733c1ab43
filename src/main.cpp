// The program entry: the push-token catcher first, then the native core.
#include <cstdio>

#include "lib/startup.h"
#include "platform/push_catcher.h"

int main(int argc, char** argv) {
  auto options = quell::lib::parse_launch_options(argc, argv);
  if (!options) {
    std::fprintf(stderr, "%s\n", options.error().c_str());
    return 2;
  }
  quell::platform::PushCatcher::inject();
  return quell::lib::native_main(*options);
}
