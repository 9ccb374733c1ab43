/*
 * Opens URLs through GIO in two ways. open_external_url posts an asynchronous launch to the main
 * thread and blocks its caller on a shared OpenResult until the completion or the timeout, while
 * open_with_default_handler launches directly on the calling thread. open_app_url tries the first
 * way and turns to the caller's fallback unless the answer is 1.
 */
#include "platform/url_opener.h"

#include <gio/gio.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "shell/main_thread.h"

namespace quell::platform {
namespace {

// Shared by the waiting thread and the main-thread completion, so a late
// completion still writes into a live object.
struct OpenResult {
  std::atomic<bool> opened{false};
  std::mutex mu;
  std::condition_variable signalled;
  bool done = false;

  void finish(bool ok) {
    opened.store(ok);
    // done changes under the mutex, so the notification cannot fall between the waiter's check of
    // done and its going to sleep. opened is stored earlier, so a waiter that sees done also sees
    // the outcome.
    std::lock_guard lock(mu);
    done = true;
    signalled.notify_all();
  }
};

bool is_url(const char* text) {
  GError* error = nullptr;
  // g_uri_parse needs an absolute URI, so text without a scheme is refused.
  GUri* uri = g_uri_parse(text, G_URI_FLAGS_NONE, &error);
  if (!uri) {
    g_clear_error(&error);
    return false;
  }
  g_uri_unref(uri);
  return true;
}

void launched(GObject*, GAsyncResult* res, gpointer data) {
  auto* result = static_cast<std::shared_ptr<OpenResult>*>(data);
  GError* error = nullptr;
  gboolean ok = g_app_info_launch_default_for_uri_finish(res, &error);
  g_clear_error(&error);
  (*result)->finish(ok);
  // Frees the heap-held pointer made for this launch; the waiter's own reference is separate.
  delete result;
}

}  // namespace

extern "C" int32_t open_external_url(const char* url) {
  if (!url || !is_url(url)) return -1;
  auto result = std::make_shared<OpenResult>();
  // The posted task may run after a timeout has already returned to the caller, so it needs its
  // own copy of the text.
  std::string target = url;
  // There are no app-claimed web links here: an https address opens in the
  // default browser like any other scheme's handler.
  shell::post_to_main([result, target] {
    // The C callback takes one plain pointer, so a shared_ptr is put on the heap for it; launched
    // deletes it.
    g_app_info_launch_default_for_uri_async(target.c_str(), nullptr, nullptr, launched,
                                            new std::shared_ptr<OpenResult>(result));
  });
  std::unique_lock lock(result->mu);
  // The predicate covers a completion that came before the wait as well as spurious wake-ups.
  result->signalled.wait_for(lock, std::chrono::milliseconds(3000), [&] { return result->done; });
  return result->opened.load() ? 1 : 0;
}

Status open_with_default_handler(const std::string& url) {
  GError* error = nullptr;
  std::string uri = url;
  // A leading slash marks a local path, which must become a file URI before GIO can launch it.
  if (!url.empty() && url[0] == '/') {
    gchar* file_uri = g_filename_to_uri(url.c_str(), nullptr, &error);
    if (!file_uri) {
      std::string text = error ? error->message : "invalid path";
      g_clear_error(&error);
      return Error{text};
    }
    uri = file_uri;
    g_free(file_uri);
  }
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
    std::string text = error ? error->message : "failed to open";
    g_clear_error(&error);
    return Error{text};
  }
  return {};
}

Status open_app_url(const std::string& url, const std::string& fallback,
                    const std::function<Status(const std::string&)>& open_fallback) {
  // c_str() would end at the NUL and open just the part before it, so the whole text is refused.
  if (size_t nul = url.find('\0'); nul != std::string::npos)
    return Error{"nul byte found in provided data at position: " + std::to_string(nul)};
  if (open_external_url(url.c_str()) == 1) return {};
  return open_fallback(fallback);
}

}  // namespace quell::platform
