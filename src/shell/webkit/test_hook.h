#pragma once
// The window smoke test's hook (QUELLSTONE_TEST_HOOKS=1): once the page has
// loaded, the page's bridge runs a command, a listener and an unknown name,
// and the outcome goes to standard output as one line
//   "🧪 [Shell] Test hook: {page: {...}, native: {...}}"
// or "🧪 [Shell] Test hook failed: <reason>".
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace quell::shell {

// `native_facts` gives a JSON object text of what the native side saw; it
// is read when the page's part has finished.
void run_window_test_hook(WebKitWebView* view, std::function<std::string()> native_facts);

}  // namespace quell::shell
