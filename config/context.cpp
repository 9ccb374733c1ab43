#include "config/context.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <optional>

#include "config/asset_codec.h"
#include "config/icon.h"
#include "config/permissions.h"
#include "shell/deployment.h"

namespace quell::config {

namespace {

constexpr const char* kProductName = "Quellstone";
constexpr const char* kIdentifier = "com.quell.stone";
constexpr const char* kVersion = "4.2.0";
constexpr const char* kPackageName = "quellstone-client";

// The web view reports this one user agent on every device, iPad included.
constexpr const char* kUserAgent =
    "Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 "
    "(KHTML, like Gecko) Version/17.0 Safari/604.1";

// Configuration values that nothing reads: the update endpoint and its
// signing key (a made-up key of this project, never used to verify anything).
constexpr const char* kUpdateEndpoint = "https://quellstone.example.net/download/update.json";
constexpr const char* kUpdatePublicKey =
    "UXVlbGxzdG9uZSB1cGRhdGUgc2lnbmluZyBrZXk6IGNvbmZpZ3VyYXRpb24gdmFsdWUgb25seQphb1diMnpGR3cwdThveThzMHpNZ2ZG"
    "MVg5UnVwdXBSVGYyYjZXZUxKcmEzVDRrOWdYV1BQWENQQnYK";

struct Origin {
  bool secure = true;
  std::string authority;  // host, with its port when one is given
};

// The origin of a configured address. Only plain host names and ports are
// taken: anything else could smuggle sources or directives into the policy.
std::optional<Origin> origin_of(const std::string& key) {
  std::string url = shell::deployment_text(key);
  if (url.empty()) return std::nullopt;
  Origin origin;
  std::string_view rest = url;
  if (rest.starts_with("https://")) {
    rest.remove_prefix(8);
  } else if (rest.starts_with("http://")) {
    origin.secure = false;
    rest.remove_prefix(7);
  } else {
    std::fprintf(stderr, "⚠️ [Core] Deployment value %s is not an http(s) address; left out of the policy\n", key.c_str());
    return std::nullopt;
  }
  origin.authority = std::string(rest.substr(0, rest.find_first_of("/?#")));
  bool plain = !origin.authority.empty();
  for (char c : origin.authority) {
    bool allowed = std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
    plain = plain && allowed;
  }
  if (!plain) {
    std::fprintf(stderr, "⚠️ [Core] Deployment value %s has no plain host; left out of the policy\n", key.c_str());
    return std::nullopt;
  }
  return origin;
}

// The notification server's live channel and HTTPS requests (ws and http
// for a loopback test server).
void add_server_origins(std::vector<std::string>& sources, const std::string& key) {
  if (auto origin = origin_of(key)) {
    sources.push_back((origin->secure ? "wss://" : "ws://") + origin->authority);
    sources.push_back((origin->secure ? "https://" : "http://") + origin->authority);
  }
}

std::vector<shell::CspDirective> configured_policy() {
  std::vector<std::string> connect = {"'self'", "http://127.0.0.1:*", "ipc:", "http://ipc.localhost",
                                      "https://ipc.localhost"};
  add_server_origins(connect, "notification_server_alt_origin");
  add_server_origins(connect, "notification_server_origin");
  if (auto token = origin_of("google_token_endpoint")) {
    connect.push_back((token->secure ? "https://" : "http://") + token->authority);
  }
  std::vector<std::string> media = {"'self'", "asset:", "http://asset.localhost", "https://asset.localhost",
                                    "data:", "blob:", "http://127.0.0.1:*"};
  return {{"default-src", {"'self'"}}, {"connect-src", connect}, {"img-src", media}, {"media-src", media}};
}

int version_part(std::string_view version, int index) {
  for (int i = 0; i < index; ++i) {
    size_t dot = version.find('.');
    if (dot == std::string_view::npos) return 0;
    version.remove_prefix(dot + 1);
  }
  int value = 0;
  std::from_chars(version.data(), version.data() + version.size(), value);
  return value;
}

// One digest per script asset, in table order, from the very bytes that the
// asset scheme will serve.
std::vector<std::string> script_hashes_of(const shell::EmbeddedAssetTable& assets) {
  std::vector<std::string> hashes;
  for (const auto& asset : assets) {
    if (!is_script_asset(asset.path)) continue;
    if (auto bytes = decompress_asset(asset.compressed)) hashes.push_back(sha256_source(*bytes));
  }
  return hashes;
}

}  // namespace

std::shared_ptr<const shell::AppContext> generate_context(const shell::EmbeddedAssetTable& assets) {
  auto context = std::make_shared<shell::AppContext>();
  context->product_name = kProductName;
  context->identifier = kIdentifier;
  context->version = kVersion;
  context->version_major = version_part(kVersion, 0);
  context->version_minor = version_part(kVersion, 1);
  context->version_patch = version_part(kVersion, 2);
  context->package_name = kPackageName;

  context->window = {"main", kProductName, "index.html", 800.0, 600.0, kUserAgent};
  context->icon_rgba = draw_window_icon();
  context->icon_width = kIconSize;
  context->icon_height = kIconSize;

  context->csp = configured_policy();
  context->bundle = {"http://127.0.0.1:1420/",
                     "../dist",
                     {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                      "icons/icon.ico"},
                     {"bin/ffmpeg"},
                     {}};

  // Keyed by plug-in identifier; no plug-in acts on these entries.
  context->plugin_settings = Json::object();
  context->plugin_settings["store"] = Json{{"dir", "storage"}};
  context->plugin_settings["dialog"] = Json::object();
  context->plugin_settings["updater"] = Json{{"endpoints", Json::array({kUpdateEndpoint})}, {"pubkey", kUpdatePublicKey}};
  context->plugin_settings["shell"] = Json::object();

  context->assets = assets;
  context->script_hashes = script_hashes_of(assets);
  context->inline_script_hashes = {{"/index.html", {}}};  // the start page has no inline script

  // The permission grants keep their own table (config/permissions.h);
  // building it here puts that work on the configuration thread too.
  permission_grants();
  return context;
}

}  // namespace quell::config
