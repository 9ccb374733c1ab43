// The plug-ins' page scripts in a real browser (headless Chromium): the
// page's alert, confirm and Notification, the link handling, the
// operating-system facts and the file-URL conversion, driven through a
// stand-in for the command bridge that records every call.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "shell/plugins/dialog_plugin.h"
#include "shell/plugins/fs_plugin.h"
#include "shell/plugins/notification_plugin.h"
#include "shell/plugins/opener_plugin.h"
#include "shell/plugins/os_plugin.h"
#include "shell/plugins/shell_plugin.h"
#include "tests/support/temp_dir.h"

namespace quell::shell::plugins {
namespace {

// The scripts in the order the plug-ins are registered.
std::string plugin_scripts() {
  // Fixed facts keep the result independent of the machine running the test. `type` is left at its
  // default, which is where the "linux" checked later comes from.
  OsFacts facts;
  facts.arch = "x86_64";
  facts.version = "6.1.0";
  // The order decides who gets a click. The shell's script comes before the opener's, and the
  // expected calls below depend on it: the "_blank" link goes to the shell, the ctrl and shift
  // clicks to the opener.
  std::vector<std::unique_ptr<Plugin>> plugins;
  plugins.push_back(std::make_unique<OsPlugin>(facts));
  plugins.push_back(std::make_unique<ShellPlugin>());
  plugins.push_back(std::make_unique<DialogPlugin>(std::make_unique<ScriptedDialogs>()));
  plugins.push_back(std::make_unique<OpenerPlugin>());
  plugins.push_back(std::make_unique<FsPlugin>());
  plugins.push_back(std::make_unique<NotificationPlugin>(std::make_unique<RecordedNotifications>("default")));
  std::string out;
  // All scripts end up in one script element, so a syntax error in any of them stops the rest as
  // well.
  for (const auto& p : plugins) out += p->page_script() + "\n";
  return out;
}

// The page: the plug-in scripts first (as the shell injects them at
// document start), the bridge stand-in later, then the checks. The result
// is left, URI-encoded, in an attribute of #out.
const char* kChecks = R"JS(
var calls = [];
var answers = {
  'plugin:dialog|confirm': true,
  'plugin:notification|request_permission': 'denied'
};
var alertBeforeBridge = (function () { try { return String(window.alert('early')); } catch (e) { return 'threw ' + e; } })();
window.__QUELL__ = {invoke: function (command, args) {
  calls.push([command, args]);
  return Promise.resolve(answers[command] === undefined ? null : answers[command]);
}};
var prevented = [];
document.addEventListener('click', function (e) { prevented.push(e.defaultPrevented); e.preventDefault(); });
function click(href, target, init) {
  var a = document.createElement('a');
  a.href = href;
  if (target) a.target = target;
  var span = document.createElement('span');
  span.textContent = 'link';
  a.appendChild(span);
  document.body.appendChild(a);
  var options = {bubbles: true, cancelable: true, button: 0};
  for (var k in (init || {})) options[k] = init[k];
  span.dispatchEvent(new MouseEvent('click', options));
}
(async function () {
  var r = {};
  r.alertBeforeBridge = alertBeforeBridge;
  r.osType = window.__QUELL_OS__.type;
  try { window.__QUELL_OS__ = {type: 'ios'}; } catch (e) {}
  try { window.__QUELL_OS__.type = 'ios'; } catch (e) {}
  r.osTypeAfterWrites = window.__QUELL_OS__.type;
  r.alertReturns = String(window.alert('Saved'));
  var answer = window.confirm('Delete?');
  r.confirmIsPromise = answer instanceof Promise;
  r.confirmAnswer = await answer;
  click('https://firm.example/card/#Jane', '_blank');
  click('MAILTO:office@example.com', '', {ctrlKey: true});
  click('tel:5551234', '', {shiftKey: true});
  click('https://plain.example/', '');
  click('/local/page', '_blank');
  click('ftp://files.example/x', '_blank');
  r.prevented = prevented;
  r.permissionAtLoad = Notification.permission;
  var n = new Notification('New booking', {body: '12 Oak St'});
  r.notificationTitle = n.title;
  try { Notification('no new'); r.withoutNew = 'no error'; } catch (e) { r.withoutNew = e instanceof TypeError; }
  r.requested = await Notification.requestPermission();
  r.permissionAfter = Notification.permission;
  r.fileUrl = window.__QUELL_FILE_URL__('/h/u/Shoots/3-5-25/IMG 1#ç.jpg');
  await new Promise(function (done) { setTimeout(done, 0); });
  r.calls = calls;
  document.getElementById('out').setAttribute('data-result', encodeURIComponent(JSON.stringify(r)));
})().catch(function (e) {
  document.getElementById('out').setAttribute('data-result', encodeURIComponent(JSON.stringify({failed: String(e)})));
});
)JS";

// Undoes encodeURIComponent byte by byte, so a character of several bytes comes together again:
// "%C3%A7" gives the two UTF-8 bytes of "ç". A "%" with fewer than two characters after it is
// copied as it stands. Two hex digits are expected after any other "%", since stoi throws when it
// finds no number.
std::string percent_decode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Loads the page in headless Chromium and gives the result object.
Json run_page(const quell::testing::TempDir& dir) {
  // The plug-in scripts sit in the head and so run before the bridge exists. #out stands ahead of
  // the checks because they look it up to leave their result.
  std::string page = dir.write("page.html", "<!doctype html><html><head><script>\n" + plugin_scripts() +
                                                "</script></head><body><div id=\"out\"></div><script>" + kChecks +
                                                "</script></body></html>");
  // The profile lives in the temporary folder, so no state carries over from another run. The
  // virtual time budget lets promises and timers finish before the DOM is printed, `timeout` ends
  // a browser that hangs, and dropping stderr leaves only the DOM in the pipe.
  std::string command = "timeout 60 chromium --headless --no-sandbox --disable-gpu --no-first-run "
                        "--user-data-dir=" + dir.path() + "/profile --virtual-time-budget=10000 --dump-dom file://" +
                        page + " 2>/dev/null";
  // pclose runs on every way out of the function and waits for the browser to end.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return nullptr;
  std::string dom;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, pipe.get())) dom.append(buf, n);
  // The checks' own source is part of the dump too, but it writes the name in single quotes, so
  // this search text matches only the finished attribute.
  size_t at = dom.find("data-result=\"");
  if (at == std::string::npos) return nullptr;
  // 13 is the length of the search text, which leaves `at` on the first character of the value.
  // URI encoding turns a double quote into %22, so the next one in the dump closes the attribute.
  at += 13;
  // With exceptions off, broken JSON gives a discarded value instead of throwing. That and the
  // null returned above both fail the is_object() check in the test.
  return Json::parse(percent_decode(dom.substr(at, dom.find('"', at) - at)), nullptr, false);
}

TEST(PageScripts, BehaveInABrowserAsThePageExpects) {
  quell::testing::TempDir dir;
  Json r = run_page(dir);
  ASSERT_TRUE(r.is_object()) << "headless chromium gave no result";
  // The page catches its own exceptions and reports them under "failed", so the message shows the
  // script error instead of a row of mismatches.
  ASSERT_FALSE(r.contains("failed")) << r["failed"];

  // An alert raised before the bridge is there must neither throw nor be sent later: "early" is
  // absent from the calls below.
  EXPECT_EQ(r["alertBeforeBridge"], "undefined");
  EXPECT_EQ(r["osType"], "linux");
  // The page tried to replace the global and then to change its field; neither attempt may take
  // effect.
  EXPECT_EQ(r["osTypeAfterWrites"], "linux");
  EXPECT_EQ(r["alertReturns"], "undefined");
  // Unlike the browser's own confirm, this one returns a promise, so the page has to await the
  // answer.
  EXPECT_EQ(r["confirmIsPromise"], true);
  // The page's listener notes defaultPrevented before it calls preventDefault itself, so false
  // means that no script had claimed the click by then. The false entries are a plain link without
  // target, a local page and an ftp address.
  EXPECT_EQ(r["confirmAnswer"], true);
  // Every external link click was kept out of the web view; the others not.
  EXPECT_EQ(r["prevented"], Json::parse("[true, true, true, false, false, false]"));
  EXPECT_EQ(r["permissionAtLoad"], "default");
  EXPECT_EQ(r["notificationTitle"], "New booking");
  // Calling Notification without `new` has to throw a TypeError, as the browser's own constructor
  // does.
  EXPECT_EQ(r["withoutNew"], true);
  EXPECT_EQ(r["requested"], "denied");
  // The answer to the request is kept, so the property changes from "default" to "denied" without
  // a reload.
  EXPECT_EQ(r["permissionAfter"], "denied");
  // The whole path is encoded as one piece, slashes included, so "#" cannot start a fragment.
  EXPECT_EQ(r["fileUrl"], "asset://localhost/%2Fh%2Fu%2FShoots%2F3-5-25%2FIMG%201%23%C3%A7.jpg");

  // Comparing the full list also proves that each external click was sent once and not by both
  // scripts. The upper-case "MAILTO:" arrives in lower case, and the notification gains an empty
  // icon that the page never gave.
  EXPECT_EQ(r["calls"], Json::parse(R"([
    ["plugin:dialog|message", {"message": "Saved"}],
    ["plugin:dialog|confirm", {"message": "Delete?"}],
    ["plugin:shell|open", {"path": "https://firm.example/card/#Jane"}],
    ["plugin:opener|open_url", {"url": "mailto:office@example.com"}],
    ["plugin:opener|open_url", {"url": "tel:5551234"}],
    ["plugin:notification|notify", {"options": {"title": "New booking", "body": "12 Oak St", "icon": ""}}],
    ["plugin:notification|request_permission", {}]
  ])"));
}

}  // namespace
}  // namespace quell::shell::plugins
