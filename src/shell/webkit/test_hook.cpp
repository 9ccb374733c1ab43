/*
 * Runs a script inside the loaded page and prints one line that joins its result with facts from
 * the native side. The call that starts it returns at once; the script then waits for the bridge
 * and the mounted interface, tries commands, an event and a dialog, and returns JSON text. The
 * completion callback prints that text or the failure. A heap-allocated HookRun links the two
 * halves.
 */
#include "shell/webkit/test_hook.h"

#include <cstdio>

namespace quell::shell {
namespace {

// Runs in the page as the body of an async function; its value is a JSON
// text. The event payload carries text that breaks a script joined in raw.
constexpr const char* kPageCheck = R"JS(
const deadline = Date.now() + 20000;
const pause = () => new Promise((resolve) => setTimeout(resolve, 50));
while (!(window.__QUELL__ && window.__QUELL__.invoke)) {
  if (Date.now() > deadline) throw new Error('the page bridge did not start');
  await pause();
}
const root = document.getElementById('root');
while (!root || root.childElementCount === 0) {
  if (Date.now() > deadline) throw new Error('the interface did not mount');
  await pause();
}
const bridge = window.__QUELL__;
const version = await bridge.invoke('get_app_version');
const sent = 'line\u2028break\u2029</script>"\'';
const received = await new Promise((resolve, reject) => {
  const timer = setTimeout(() => reject(new Error('the event did not arrive')), 5000);
  bridge.listen('quell-test-hook', (e) => { clearTimeout(timer); resolve(e); })
    .then(() => bridge.invoke('plugin:event|emit', { event: 'quell-test-hook', payload: { text: sent } }))
    .catch(reject);
});
// In a window the dialog plug-in's own backend answers (here the scripted
// queue), never an in-page modal.
const dialogAnswer = await bridge.invoke('plugin:dialog|ask', { message: 'Window dialogs?' });
const pagePrompts = document.querySelectorAll('[data-prompt]').length;
// Buttons drawn the page's way, not with the desktop theme's bevels.
const controlsFlat = Array.from(document.querySelectorAll('button')).every((b) => {
  const style = getComputedStyle(b);
  return (style.appearance || style.webkitAppearance) === 'none';
});
let notFound = null;
try { await bridge.invoke('nope'); } catch (e) { notFound = e; }
// A push token handed over at launch (when the run supplies one).
const tokenDeadline = Date.now() + 3000;
while (!localStorage.getItem('APNS_TOKEN') && Date.now() < tokenDeadline) await pause();
return JSON.stringify({
  version,
  event: received.event,
  payloadIntact: received.payload.text === sent,
  notFound,
  dialogAnswer,
  pagePrompts,
  controlsFlat,
  title: document.title,
  apnsToken: localStorage.getItem('APNS_TOKEN'),
});
)JS";

// Created when the script starts and owned by the pending call until on_finished deletes it.
struct HookRun {
  std::function<std::string()> native_facts;
};

void on_finished(GObject* source, GAsyncResult* result, gpointer data) {
  auto* run = static_cast<HookRun*>(data);
  GError* error = nullptr;
  // Gives null and sets the error when the script throws, so a missed deadline ends up in the
  // failure line with its message.
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (!value) {
    std::printf("🧪 [Shell] Test hook failed: %s\n", error ? error->message : "no value");
    if (error) g_error_free(error);
  } else {
    char* text = jsc_value_to_string(value);
    // Both parts are JSON texts already and go in unquoted. The native facts are read only now, so
    // counters such as scheme_calls include the script's own commands.
    std::printf("🧪 [Shell] Test hook: {\"page\":%s,\"native\":%s}\n", text, run->native_facts().c_str());
    g_free(text);
    g_object_unref(value);
  }
  // Output to a pipe is buffered in blocks; without the flush a waiting reader might not see the
  // line.
  std::fflush(stdout);
  delete run;
}

}  // namespace

void run_window_test_hook(WebKitWebView* view, std::function<std::string()> native_facts) {
  // -1 marks the script as null-terminated. The null world name selects the page's default script
  // world, where window.__QUELL__ is looked up.
  webkit_web_view_call_async_javascript_function(view, kPageCheck, -1, nullptr, nullptr, nullptr, nullptr, on_finished,
                                                 new HookRun{std::move(native_facts)});
}

}  // namespace quell::shell
