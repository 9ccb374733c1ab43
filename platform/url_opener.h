#pragma once
// Opening other apps and web pages by URL with the desktop's default handler.
#include <cstdint>
#include <functional>
#include <string>

#include "common/outcome.h"

namespace quell::platform {

// Opens `url` on the main thread and waits up to 3.0 s for the outcome:
// 1 when the handler was started, 0 when opening failed or no answer came
// in time, -1 when the text is not a URL. Must not be called on the main
// thread (it could never be answered in time there).
extern "C" int32_t open_external_url(const char* url);

// Hands `url` (or a local path) to the default handler without waiting for
// the handler itself; fails with the desktop's error text.
Status open_with_default_handler(const std::string& url);

// The open_app_url command: `url` through open_external_url, else
// `fallback` through `open_fallback` (the opener). Rejects a `url` holding a
// NUL before anything is opened.
Status open_app_url(const std::string& url, const std::string& fallback,
                    const std::function<Status(const std::string&)>& open_fallback);

}  // namespace quell::platform
