#pragma once
// What the asset scheme answers for one request path.
#include <optional>
#include <string>
#include <string_view>

#include "shell/context.h"

namespace quell::config {

struct ServedAsset {
  std::string bytes;      // uncompressed
  std::string mime_type;  // module scripts as text/javascript
  // For an HTML page: the composed Content-Security-Policy header, with
  // fresh nonces written into the page's nonce placeholders.
  std::optional<std::string> content_security_policy;
};

// Looks `path` up with the fallbacks (path + ".html", path + "/index.html",
// "index.html"); nullopt when none exists.
std::optional<ServedAsset> serve_asset(const shell::AppContext& context, std::string_view path);

}  // namespace quell::config
