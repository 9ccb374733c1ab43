#pragma once
// The desktop sign-in's loopback listener: it listens once on 127.0.0.1,
// opens the sign-in page in the browser and hands back the request target
// of the browser's final redirect.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "common/outcome.h"

namespace quell::lib {

struct LoopbackOptions {
  uint16_t port = 3456;
  // Counted from the opening of the page; it bounds the wait for the
  // connection and the read of its first line together.
  std::chrono::milliseconds timeout{std::chrono::minutes(5)};
  // Opens the sign-in page with the default handler.
  std::function<Status(const std::string&)> open_url;
};

// The exact answer the browser receives (445 bytes).
extern const char* const kLoopbackReply;

// What a sign-in wait ends with: the request target, or the failure text.
using LoopbackDone = std::function<void(Outcome<std::string>)>;

// Binds, opens `auth_url`, serves one connection asynchronously on the
// runtime and calls `done` once with the second whitespace-separated word
// of its first line ("" when there is none), after the listener and the
// connection are closed. Nothing waits meanwhile: a failure to bind or to
// open the page calls `done` before this returns, everything later calls
// it from a runtime worker.
void start_oauth_loopback(const std::string& auth_url, const LoopbackOptions& options, LoopbackDone done);

}  // namespace quell::lib
