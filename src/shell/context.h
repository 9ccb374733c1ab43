#pragma once
// The application context the shell runs with: identity, window "main",
// the content security policy, the embedded assets and their hashes.
// Built once by generate_context on the configuration thread; read-only after.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/json.h"

namespace quell::shell {

struct WindowConfig {
  std::string label;
  std::string title;
  std::string url;  // start page among the assets
  double width = 0;
  double height = 0;
  std::string user_agent;
};

struct EmbeddedAsset {
  std::string_view path;        // "/index.html"
  std::string_view compressed;  // Brotli data in read-only memory
};

using EmbeddedAssetTable = std::vector<EmbeddedAsset>;

// Build and bundle settings: read when the application is built, carried
// in the context as configured; nothing reads them at run time.
struct BundleSettings {
  std::string dev_url;        // the development server
  std::string frontend_dist;  // the web build output, relative to config/
  std::vector<std::string> icons;
  std::vector<std::string> external_bin;
  std::vector<std::string> resources;
};

// One directive and its sources, in configured order.
using CspDirective = std::pair<std::string, std::vector<std::string>>;

struct AppContext {
  std::string product_name;
  std::string identifier;
  std::string version;
  int version_major = 0, version_minor = 0, version_patch = 0;
  std::string package_name;
  WindowConfig window;
  std::vector<CspDirective> csp;
  BundleSettings bundle;
  EmbeddedAssetTable assets;
  std::vector<std::string> script_hashes;                         // per script asset, table order
  std::map<std::string, std::vector<std::string>> inline_script_hashes;  // per page
  std::vector<uint8_t> icon_rgba;
  uint32_t icon_width = 0, icon_height = 0;
  Json plugin_settings = Json::object();
};

}  // namespace quell::shell
