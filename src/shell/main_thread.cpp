/*
 * Hands closures from any thread to GLib's default main context, where a one-shot source runs each
 * one and then deletes it. The thread id stored by mark_main_thread only serves on_main_thread;
 * posting does not consult it, so tasks run on whichever thread iterates that context.
 */
#include "shell/main_thread.h"

#include <glib.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace quell::shell {
namespace {

std::atomic<std::thread::id> g_main_id{};

gboolean run_posted(gpointer data) {
  auto* task = static_cast<std::function<void()>*>(data);
  (*task)();
  return G_SOURCE_REMOVE;
}

void free_posted(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void mark_main_thread() { g_main_id.store(std::this_thread::get_id()); }

bool on_main_thread() { return g_main_id.load() == std::this_thread::get_id(); }

void post_to_main(std::function<void()> task) {
  auto* boxed = new std::function<void()>(std::move(task));
  GSource* source = g_idle_source_new();
  // An idle source starts at G_PRIORITY_DEFAULT_IDLE, where a steady stream of default-priority
  // events could hold tasks back.
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, run_posted, boxed, free_posted);
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
}

void post_to_main_after(unsigned delay_ms, std::function<void()> task) {
  GSource* source = g_timeout_source_new(delay_ms);
  g_source_set_callback(source, run_posted, new std::function<void()>(std::move(task)), free_posted);
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
}

bool pump_main_until(const std::function<bool()>& done, int timeout_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  GMainContext* ctx = g_main_context_default();
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return done();
    // FALSE keeps an iteration from blocking past the deadline; the sleep avoids spinning when
    // nothing was ready.
    if (!g_main_context_iteration(ctx, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace quell::shell
