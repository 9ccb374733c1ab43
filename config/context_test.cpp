/*
 * Checks the context that generate_context builds: identity, window, policy, script hashes,
 * plug-in settings and icon. Most tests pass an empty asset table, since those values do not
 * depend on assets; the hash test brings its own FakeAssets. The policy test also sets the
 * deployment values, which are shared state outside the context and have to be in place before
 * each generate_context call.
 */
#include "config/context.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <set>

#include "config/asset_codec.h"
#include "config/asset_test_support.h"
#include "shell/deployment.h"

namespace quell::config {
namespace {

using testing::FakeAssets;
using Sources = std::vector<std::string>;

// Written out here instead of being shared with the code under test, so that a changed source list
// shows up as a failure. Order counts, because the vectors are compared element by element.
const Sources kBridgeSources = {"'self'", "http://127.0.0.1:*", "ipc:", "http://ipc.localhost",
                                "https://ipc.localhost"};
const Sources kMediaSources = {"'self'", "asset:", "http://asset.localhost", "https://asset.localhost",
                               "data:", "blob:", "http://127.0.0.1:*"};

// Takes the configured servers' sources and puts them after the fixed ones, the order in which the
// policy is built.
Sources connect_sources(Sources extra) {
  Sources all = kBridgeSources;
  all.insert(all.end(), extra.begin(), extra.end());
  return all;
}

TEST(GenerateContext, IdentityAndWindow) {
  auto context = generate_context({});
  EXPECT_EQ(context->product_name, "Quellstone");
  EXPECT_EQ(context->identifier, "com.quell.stone");
  EXPECT_EQ(context->version, "4.2.0");
  // The numbers are parsed from the version string: for the minor part, "4.2.0" is cut after its
  // first dot and parsing of "2.0" stops at the next dot, giving 2.
  EXPECT_EQ(std::tie(context->version_major, context->version_minor, context->version_patch), std::tuple(4, 2, 0));
  EXPECT_EQ(context->package_name, "quellstone-client");

  EXPECT_EQ(context->window.label, "main");
  EXPECT_EQ(context->window.title, "Quellstone");
  EXPECT_EQ(context->window.url, "index.html");
  EXPECT_EQ(context->window.width, 800.0);
  EXPECT_EQ(context->window.height, 600.0);
  EXPECT_EQ(context->window.user_agent,
            "Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) "
            "Version/17.0 Safari/604.1");
  EXPECT_EQ(context->window.user_agent.size(), 121u);

  EXPECT_EQ(context->bundle.dev_url, "http://127.0.0.1:1420/");
  EXPECT_EQ(context->bundle.frontend_dist, "../dist");
  EXPECT_EQ(context->bundle.icons.size(), 5u);
  EXPECT_EQ(context->bundle.external_bin, (Sources{"bin/ffmpeg"}));
  EXPECT_TRUE(context->bundle.resources.empty());
}

TEST(GenerateContext, PolicyNamesTheConfiguredServers) {
  struct Case {
    const char* what;
    json deployment;
    Sources tail;  // connect-src after the bridge's sources
  } cases[] = {
      {"https hosts",
       {{"notification_server_origin", "https://notify.example.net"},
        {"notification_server_alt_origin", "https://notify-alt.example.net"},
        {"google_token_endpoint", "https://oauth2.googleapis.example/token"}},
       {"wss://notify-alt.example.net", "https://notify-alt.example.net", "wss://notify.example.net",
        "https://notify.example.net", "https://oauth2.googleapis.example"}},
      {"ports and paths",
       {{"notification_server_origin", "https://notify.example.net:8443/base/"},
        {"notification_server_alt_origin", "https://alt.example.net?x=1"},
        {"google_token_endpoint", "https://token.example:444/o/token#f"}},
       {"wss://alt.example.net", "https://alt.example.net", "wss://notify.example.net:8443",
        "https://notify.example.net:8443", "https://token.example:444"}},
      {"loopback test servers",
       {{"notification_server_origin", "http://127.0.0.1:5050"},
        {"notification_server_alt_origin", "http://127.0.0.1:5051"},
        {"google_token_endpoint", "http://127.0.0.1:5052/token"}},
       {"ws://127.0.0.1:5051", "http://127.0.0.1:5051", "ws://127.0.0.1:5050", "http://127.0.0.1:5050",
        "http://127.0.0.1:5052"}},
      {"missing and unusable values left out",
       {{"notification_server_origin", "https://notify.example.net; script-src *"},
        {"notification_server_alt_origin", "ftp://alt.example.net"},
        {"google_token_endpoint", 42}},
       {}},
      {"only the main host",
       {{"notification_server_origin", "https://notify.example.net"}},
       {"wss://notify.example.net", "https://notify.example.net"}},
  };
  for (const auto& c : cases) {
    // Replaces the values of the previous case. The last case's values stay set when the test
    // ends, so a later test that looks at the policy must set its own.
    shell::set_deployment_for_tests(c.deployment);
    auto context = generate_context({});
    EXPECT_EQ(context->csp, (std::vector<shell::CspDirective>{{"default-src", {"'self'"}},
                                                              {"connect-src", connect_sources(c.tail)},
                                                              {"img-src", kMediaSources},
                                                              {"media-src", kMediaSources}}))
        << c.what;
  }
}

TEST(GenerateContext, ScriptHashesFollowTheTableOrder) {
  const std::string chunk = "export const late = 1;";
  const std::string bundle = "console.log('main');";
  // The scripts stand apart, between other file types, and the chunk comes before the main bundle,
  // so both the filter and the order are tested. The fixture must outlive the context, whose
  // entries view the fixture's strings.
  FakeAssets assets{{"/assets/index-chunk.js", chunk},
                     {"/logo.svg", "<svg/>"},
                     {"/assets/index-main.mjs", bundle},
                     {"/index.html", "<html></html>"},
                     {"/assets/index.css", "a{}"}};
  auto context = generate_context(assets.table());
  // The hashes cover the uncompressed bytes, so they are compared with hashes of the plain
  // sources.
  EXPECT_EQ(context->script_hashes, (Sources{sha256_source(chunk), sha256_source(bundle)}));
  EXPECT_EQ(context->inline_script_hashes, (std::map<std::string, Sources>{{"/index.html", {}}}));
  ASSERT_EQ(context->assets.size(), 5u);
  EXPECT_EQ(context->assets[2].path, "/assets/index-main.mjs");
  EXPECT_EQ(context->assets[2].compressed, assets.table()[2].compressed);
}

TEST(GenerateContext, PluginSettings) {
  auto context = generate_context({});
  const Json& settings = context->plugin_settings;
  std::vector<std::string> keys;
  for (const auto& [key, value] : settings.items()) keys.push_back(key);
  // This is insertion order, not alphabetical order, so it also requires Json to be a type that
  // keeps its keys as inserted; a sorting one would put "dialog" first.
  EXPECT_EQ(keys, (Sources{"store", "dialog", "updater", "shell"}));
  EXPECT_EQ(settings["store"], Json({{"dir", "storage"}}));
  EXPECT_EQ(settings["dialog"], Json::object());
  EXPECT_EQ(settings["shell"], Json::object());
  const Json& updater = settings["updater"];
  ASSERT_EQ(updater["endpoints"].size(), 1u);
  EXPECT_TRUE(updater["endpoints"][0].get<std::string>().ends_with("/download/update.json"));

  // One line of base64 that decodes to two lines of text.
  std::string key = updater["pubkey"];
  // A whole number of base64 groups: 152 / 4 * 3 = 114 bytes come out, padding included.
  ASSERT_EQ(key.size(), 152u);
  std::string decoded(key.size(), '\0');
  int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(decoded.data()),
                               reinterpret_cast<const unsigned char*>(key.data()), static_cast<int>(key.size()));
  ASSERT_GT(length, 0);
  decoded.resize(length);
  // EVP_DecodeBlock counts padding as zero bytes in its length. They have to go before the last
  // character can be checked for a newline.
  decoded.erase(decoded.find_last_not_of('\0') + 1);
  EXPECT_EQ(std::count(decoded.begin(), decoded.end(), '\n'), 2);
  EXPECT_EQ(decoded.back(), '\n');
}

TEST(GenerateContext, WindowIconIsDrawn) {
  auto context = generate_context({});
  EXPECT_EQ(context->icon_width, 32u);
  EXPECT_EQ(context->icon_height, 32u);
  // 32 * 32 pixels of 4 bytes each. This is an ASSERT because the lambda below indexes the buffer
  // without a bounds check.
  ASSERT_EQ(context->icon_rgba.size(), 4096u);
  auto pixel = [&](int x, int y) { return &context->icon_rgba[(y * 32 + x) * 4]; };
  EXPECT_EQ(pixel(0, 0)[3], 0) << "rounded corners are transparent";
  EXPECT_EQ(pixel(31, 31)[3], 0);
  EXPECT_EQ(pixel(16, 2)[3], 255);
  // This pixel lies inside the square but left of the roof, whose stroke begins near x = 4.75, so
  // all its samples have the page colour and averaging leaves it exact.
  EXPECT_EQ(std::vector<uint8_t>(pixel(2, 16), pixel(2, 16) + 4), (std::vector<uint8_t>{0x1e, 0x1e, 0x1e, 255}));
  EXPECT_GT(pixel(16, 20)[0], pixel(16, 20)[2]) << "the orange lens in the middle";
  std::set<std::vector<uint8_t>> colours;
  for (size_t i = 0; i < context->icon_rgba.size(); i += 4) {
    colours.insert({context->icon_rgba.begin() + i, context->icon_rgba.begin() + i + 4});
  }
  // Transparent, page, line and orange make four colours; a fifth can only come from blended edge
  // pixels, so this shows that edges are smoothed.
  EXPECT_GT(colours.size(), 4u);
}

}  // namespace
}  // namespace quell::config
