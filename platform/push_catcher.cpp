#include "platform/push_catcher.h"

namespace quell::platform {

void PushCatcher::inject() {}

}  // namespace quell::platform
