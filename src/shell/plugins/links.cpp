/*
 * Recognises addresses meant for outside the web view, builds the page script that catches clicks
 * on them, and opens what a plug-in call asks for. The script sends a plug-in command with the
 * address. `open_outside` passes the request to the calling page when the app has a page asker,
 * and otherwise opens the targets from the pool.
 */
#include "shell/plugins/links.h"

#include <cctype>


namespace quell::shell::plugins {

namespace {
constexpr std::string_view kPrefixes[] = {"http://", "https://", "mailto:", "tel:"};
}

bool is_external_address(std::string_view address) {
  for (std::string_view prefix : kPrefixes) {
    if (address.size() < prefix.size()) continue;
    bool same = true;
    // Only the address is lowered, so the entries of kPrefixes must be lower case: "TEL:5" matches
    // "tel:". The size test above keeps address[i] in range.
    for (size_t i = 0; i < prefix.size() && same; ++i)
      same = std::tolower(static_cast<unsigned char>(address[i])) == prefix[i];
    if (same) return true;
  }
  return false;
}

void open_outside(PluginCall&& call, Json page_request, std::vector<std::string> targets) {
  AppHandle app = call.app();
  if (PageAsker* page = app->page_asker()) {
    auto shared = std::make_shared<PluginCall>(std::move(call));
    std::string what = targets.empty() ? std::string() : targets.front();
    // Read from `shared` because `call` has been moved from; the callback's copy of `shared` keeps
    // the call alive until it is answered.
    std::string page_id = shared->page();
    return page->ask(page_id, std::move(page_request), [shared, what](std::optional<json> answer) {
      if (!answer) return shared->reject("Cannot open " + what + ": the page that asked is not connected");
      shared->resolve(nullptr);
    });
  }
  answer_from_pool(std::move(call), [app, targets = std::move(targets)]() -> Outcome<Json> {
    // Stops at the first failure, and targets opened before it stay open. An empty list answers
    // null.
    for (const auto& target : targets)
      if (auto st = app->open_url(target); !st) return Error{st.error()};
    return Json(nullptr);
  });
}

std::string external_link_script(std::string_view command, std::string_view arg_key, bool with_modifiers) {
  std::string script = "(function () {\n" + page_invoke_helper();
  script += "  // Serve mode: the browser follows such links itself.\n"
            "  var init = window.__QUELL_INIT__;\n"
            "  if (init && init.transport === 'serve') return;\n";
  // This list repeats kPrefixes, so both have to change together. A click may land on a text node,
  // which has no closest(), hence the climb to an element first.
  script += "  var prefixes = ['http://', 'https://', 'mailto:', 'tel:'];\n"
            "  window.addEventListener('click', function (event) {\n"
            "    if (event.defaultPrevented || event.button !== 0) return;\n"
            "    var node = event.target;\n"
            "    while (node && node.nodeType !== 1) node = node.parentNode;\n"
            "    var link = node && node.closest ? node.closest('a') : null;\n"
            "    if (!link || !link.href) return;\n";
  script += with_modifiers
                ? "    var wanted = link.target === '_blank' || event.ctrlKey || event.shiftKey || event.metaKey;\n"
                : "    var wanted = link.target === '_blank';\n";
  script += "    if (!wanted) return;\n"
            "    var address = String(link.href);\n"
            "    var lower = address.toLowerCase();\n"
            "    if (!prefixes.some(function (p) { return lower.indexOf(p) === 0; })) return;\n"
            "    event.preventDefault();\n"
            "    invoke(" + js_literal(std::string(command)) + ", {" + js_literal(std::string(arg_key)) +
            ": address}).catch(function (e) { console.error(e); });\n"
            "  }, true);\n"
            "})();\n";
  return script;
}

}  // namespace quell::shell::plugins
