/*
 * Loads the deployment JSON object on first use and hands out one shared copy, guarded by a mutex.
 * Values come whole from the environment's file or whole from the built-in text; the two are not
 * merged. If neither yields an object, lookups work on an empty one.
 */
#include "shell/deployment.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace quell::shell {

// Defined by the build from config/deployment.json (or the example file).
extern const char* const kBuiltInDeployment;

namespace {

std::mutex g_mu;
json* g_values = nullptr;

json load() {
  if (const char* file = std::getenv("QUELLSTONE_DEPLOYMENT"); file && *file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    // Catches a file that did not open; malformed or non-object JSON also falls through to the
    // warning.
    if (in) {
      if (auto v = parse_json(text.str()); v && v->is_object()) return *v;
    }
    std::fprintf(stderr, "⚠️ [Core] QUELLSTONE_DEPLOYMENT file %s is not readable JSON; using the built-in values\n", file);
  }
  auto v = parse_json(kBuiltInDeployment);
  return v && v->is_object() ? *v : json::object();
}

}  // namespace

const json& deployment() {
  std::lock_guard lock(g_mu);
  if (!g_values) g_values = new json(load());
  return *g_values;
}

std::string deployment_text(const std::string& key) {
  const json& d = deployment();
  auto it = d.find(key);
  return it != d.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void set_deployment_for_tests(json values) {
  std::lock_guard lock(g_mu);
  // References taken from deployment() earlier end here, so callers must fetch the values anew.
  delete g_values;
  g_values = new json(std::move(values));
}

}  // namespace quell::shell
