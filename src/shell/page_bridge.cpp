/*
 * Builds the JavaScript text that the native side runs in a page. page_scripts puts the start
 * script first, so window.__QUELL_INIT__ exists before the first plug-in script runs, and
 * callback_script settles calls later. JSON values pass through script_safe_json before they are
 * joined into script text, while plug-in scripts go in as they are.
 */
#include "shell/page_bridge.h"

#include <openssl/rand.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "shell/deployment.h"
#include "shell/events.h"

namespace quell::shell {

std::string random_hex(size_t count) {
  std::vector<unsigned char> bytes(count);
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    std::fprintf(stderr, "🛑 [Core] No random source for a page key\n");
    std::abort();
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (unsigned char b : bytes) {
    // The high half comes first, so the byte 0x3f becomes "3f" and the text has twice `count`
    // characters.
    text += kHex[b >> 4];
    text += kHex[b & 15];
  }
  return text;
}

std::string make_launch_key() { return random_hex(16); }

Json page_deployment() {
  // Only addresses the screens open or call; the OAuth client, the census
  // key and the test certificate stay on the native side.
  static constexpr std::array<const char*, 6> kPageKeys = {
      "notification_server_origin", "google_token_endpoint", "client_dashboard_url",
      "gallery_search_url",         "ebusiness_card_url",    "ftp_host"};
  Json values = Json::object();
  for (const char* key : kPageKeys) values[key] = deployment_text(key);
  return values;
}

std::string page_start_script(const PageStart& start) {
  Json values = {{"transport", start.transport},
                 {"key", start.key},
                 {"page", start.page.empty() ? Json(nullptr) : Json(start.page)},
                 {"ipc", start.ipc_base},
                 {"events", start.events_path.empty() ? Json(nullptr) : Json(start.events_path)},
                 {"deployment", start.deployment}};
  return "Object.defineProperty(window, '__QUELL_INIT__', {value: Object.freeze(" +
         script_safe_json(encode_lossy(values)) + "), configurable: true, enumerable: false, writable: false});\n";
}

std::string page_scripts(const PageStart& start, const std::vector<std::unique_ptr<Plugin>>& plugins) {
  std::string scripts = page_start_script(start);
  for (const auto& plugin : plugins) {
    std::string script = plugin->page_script();
    // The lone semicolon ends a script that lacks one; otherwise a following script that opens
    // with a parenthesis would be read as a call on its last expression.
    if (!script.empty()) scripts += script + "\n;\n";
  }
  return scripts;
}

std::string callback_script(uint32_t id, std::string_view json_text) {
  // `json_text` must already be JSON, since it is joined in without quotes: id 3 with [1] gives
  // window.__QUELL__.callback(3,[1]);
  return std::string(kCallbackFunction) + "(" + std::to_string(id) + "," + script_safe_json(json_text) + ");";
}

}  // namespace quell::shell
