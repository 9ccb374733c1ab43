/*
 * Answers a request path with an unpacked asset and, for HTML, a security policy made for that one
 * response. The path is normalised and looked up with fallbacks, the entry is decompressed and
 * typed, and then nonces are written into the page and listed in a copy of the configured policy.
 * The header must be composed after the nonces are filled in, because both have to carry the same
 * values. The context is only read, so nothing carries over from one request to the next.
 */
#include "config/asset_server.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "common/percent_decoding.h"
#include "config/asset_codec.h"

namespace quell::config {

namespace {

constexpr std::string_view kStartPage = "/index.html";

// The table key of a request path: query and fragment dropped, escapes
// decoded, exactly one leading "/" and no trailing one ("" is the root).
std::string table_key(std::string_view path) {
  // The query goes before decoding, so an escaped "%3F" stays part of the name. For example
  // "//assets/%6Dain.js?v=2" becomes "/assets/main.js".
  path = path.substr(0, path.find_first_of("?#"));
  std::string decoded = percent_decode(path);
  size_t first = decoded.find_first_not_of('/');
  if (first == std::string::npos) return "";
  size_t last = decoded.find_last_not_of('/');
  return "/" + decoded.substr(first, last - first + 1);
}

const shell::EmbeddedAsset* find(const shell::EmbeddedAssetTable& assets, std::string_view path) {
  auto it = std::find_if(assets.begin(), assets.end(), [&](const shell::EmbeddedAsset& a) { return a.path == path; });
  return it == assets.end() ? nullptr : &*it;
}

// "/docs" tries "/docs", "/docs.html" and "/docs/index.html" in that order, then the start page.
// An unknown path therefore gets the start page, and null is returned only when that is absent
// too. The result points into `assets`.
const shell::EmbeddedAsset* look_up(const shell::EmbeddedAssetTable& assets, std::string_view path) {
  std::string key = table_key(path);
  if (key.empty()) return find(assets, kStartPage);
  for (const std::string& candidate : {key, key + ".html", key + "/index.html"}) {
    if (const auto* asset = find(assets, candidate)) return asset;
  }
  return find(assets, kStartPage);
}

// A fresh nonce from the system's cryptographic source. Serving a page with
// a guessable nonce would defeat the policy, so there is no weaker fallback.
std::string fresh_nonce() {
  uint64_t value = 0;
  if (RAND_bytes(reinterpret_cast<unsigned char*>(&value), sizeof value) != 1) {
    std::fprintf(stderr, "🛑 [Core] No random source for the page's nonce\n");
    std::abort();
  }
  // The 64 random bits are written in decimal, at most 20 digits.
  return std::to_string(value);
}

// Replaces every occurrence of `placeholder` by its own fresh nonce and
// returns the nonces in page order.
std::vector<std::string> fill_nonces(std::string& page, std::string_view placeholder) {
  std::vector<std::string> nonces;
  for (size_t at = page.find(placeholder); at != std::string::npos; at = page.find(placeholder, at)) {
    nonces.push_back(fresh_nonce());
    page.replace(at, placeholder.size(), nonces.back());
    // The search resumes behind the inserted nonce, so replaced text is not scanned again.
    at += nonces.back().size();
  }
  return nonces;
}

// The reference points into `policy` and is invalid once another directive is added. New
// directives go to the end, leaving the configured order intact.
std::vector<std::string>& directive(std::vector<shell::CspDirective>& policy, const std::string& name) {
  auto it = std::find_if(policy.begin(), policy.end(), [&](const auto& d) { return d.first == name; });
  if (it != policy.end()) return it->second;
  return policy.emplace_back(name, std::vector<std::string>{}).second;
}

// Creates the directive if absent, makes sure it holds 'self', then adds
// one nonce source per nonce and the hashes.
void admit(std::vector<shell::CspDirective>& policy, const std::string& name, const std::vector<std::string>& nonces,
           const std::vector<const std::vector<std::string>*>& hash_lists) {
  bool any_hash = std::any_of(hash_lists.begin(), hash_lists.end(), [](const auto* l) { return !l->empty(); });
  // With nothing to admit the policy stays as it is. Adding a bare 'self' directive would stop
  // default-src from applying to this kind of resource.
  if (nonces.empty() && !any_hash) return;
  auto& sources = directive(policy, name);
  if (std::find(sources.begin(), sources.end(), "'self'") == sources.end()) sources.push_back("'self'");
  for (const auto& nonce : nonces) sources.push_back("'nonce-" + nonce + "'");
  for (const auto* list : hash_lists) sources.insert(sources.end(), list->begin(), list->end());
}

// Gives for example "default-src 'self'; img-src 'self' data:", without a trailing separator.
std::string header_text(const std::vector<shell::CspDirective>& policy) {
  std::string text;
  for (const auto& [name, sources] : policy) {
    if (!text.empty()) text += "; ";
    text += name;
    for (const auto& source : sources) text += " " + source;
  }
  return text;
}

}  // namespace

std::optional<ServedAsset> serve_asset(const shell::AppContext& context, std::string_view path) {
  const shell::EmbeddedAsset* asset = look_up(context.assets, path);
  if (!asset) return std::nullopt;
  // A damaged entry ends the request here; the start page is not tried in its place.
  auto bytes = decompress_asset(asset->compressed);
  if (!bytes) {
    std::fprintf(stderr, "🛑 [Core] Embedded asset %.*s is damaged\n", static_cast<int>(asset->path.size()),
                 asset->path.data());
    return std::nullopt;
  }
  // The type comes from the entry found, not from the request: "/assets/missing.js" answered with
  // the start page is text/html.
  std::string mime = mime_type_of(asset->path, *bytes);
  ServedAsset served{std::move(*bytes), std::move(mime), std::nullopt};
  if (served.mime_type != "text/html") return served;

  std::vector<shell::CspDirective> policy = context.csp;
  // An lvalue for the missing case lets page_hashes bind to either list without a copy.
  static const std::vector<std::string> kNone;
  auto inline_hashes = context.inline_script_hashes.find(std::string(asset->path));
  const auto& page_hashes = inline_hashes == context.inline_script_hashes.end() ? kNone : inline_hashes->second;
  // fill_nonces changes served.bytes while the arguments are built, and admit then lists those
  // same nonces. The hashes shared by all pages come before the page's own.
  admit(policy, "script-src", fill_nonces(served.bytes, kScriptNoncePlaceholder), {&context.script_hashes, &page_hashes});
  admit(policy, "style-src", fill_nonces(served.bytes, kStyleNoncePlaceholder), {});
  served.content_security_policy = header_text(policy);
  return served;
}

}  // namespace quell::config
