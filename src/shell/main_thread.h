#pragma once
// The main thread runs the GLib main loop, the window and every synchronous
// command. Work from other threads reaches it through post_to_main.
#include <functional>

namespace quell::shell {

// Records the calling thread as the main thread. Called once at start-up
// (and by tests that drive the main loop themselves).
void mark_main_thread();

// True on the thread that called mark_main_thread.
bool on_main_thread();

// Runs `task` on the main thread from its main loop (GLib's default context).
// Safe from any thread; tasks run in the order they were posted.
void post_to_main(std::function<void()> task);

// Runs `task` on the main thread once `delay_ms` have passed.
void post_to_main_after(unsigned delay_ms, std::function<void()> task);

// Test helper: runs main-loop iterations until `done` holds or `timeout_ms`
// passes. Returns the final value of `done()`.
bool pump_main_until(const std::function<bool()>& done, int timeout_ms = 5000);

}  // namespace quell::shell
