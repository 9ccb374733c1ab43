#pragma once
// What the asset scheme answers for one request path.
#include <optional>
#include <string>
#include <string_view>

#include "shell/context.h"

namespace quell::config {

// Written into a page's nonce attributes by the web build; every occurrence
// is replaced by a fresh nonce each time the page is served.
inline constexpr std::string_view kScriptNoncePlaceholder = "__QUELL_SCRIPT_NONCE__";
inline constexpr std::string_view kStyleNoncePlaceholder = "__QUELL_STYLE_NONCE__";

struct ServedAsset {
  std::string bytes;      // uncompressed
  std::string mime_type;  // module scripts as text/javascript
  // For an HTML page: the composed Content-Security-Policy header, with
  // fresh nonces written into the page's nonce placeholders.
  std::optional<std::string> content_security_policy;
};

// Looks `path` up with the fallbacks (path + ".html", path + "/index.html",
// "index.html"); nullopt when none exists. `path` is the request's URL path
// as it arrives ("/", "/assets/index-x.js", "calendar"): a query or fragment
// is ignored and percent-escapes are decoded here.
std::optional<ServedAsset> serve_asset(const shell::AppContext& context, std::string_view path);

}  // namespace quell::config
