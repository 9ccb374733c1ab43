#pragma once

namespace quell::platform {

// Hands the push-notification device token to the page. This platform has
// no push service, so no token arrives on its own.
class PushCatcher {
 public:
  // Called once by the program entry before the native core starts.
  static void inject();
};

}  // namespace quell::platform
