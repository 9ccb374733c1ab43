/*
 * Checks serve_asset from the request path to the finished header, along with the MIME and hash
 * helpers it relies on. The lookup tests fill a bare context with an asset table, while the policy
 * tests go through generate_context to get the configured directives and script hashes. Because
 * nonces are random, they are read back from the served page and compared with the parsed header
 * instead of with fixed values.
 */
#include "config/asset_server.h"

#include <gtest/gtest.h>

#include "config/asset_codec.h"
#include "config/asset_test_support.h"
#include "config/context.h"

namespace quell::config {
namespace {

using namespace testing;

const std::string kChunk = "export const late = 1;\n";
const std::string kBundle = "import('./chunk.js');\nconsole.log('main');\n";
// The page has one style placeholder and no script placeholder, so its style-src gains a nonce
// while its script-src gains hashes only.
const std::string kPage =
    "<!doctype html><html><head><style nonce=\"__QUELL_STYLE_NONCE__\">body{margin:0}</style>"
    "<script type=\"module\" crossorigin src=\"/assets/main.js\"></script></head>"
    "<body><div id=\"root\"></div></body></html>";

// Each asset's content is a distinct word, so the bytes alone tell which entry answered.
TEST(AssetLookup, FollowsTheFallbacksToTheStartPage) {
  FakeAssets assets{{"/index.html", "start"},
                     {"/about.html", "about"},
                     {"/docs/index.html", "docs"},
                     {"/assets/main.js", "script"},
                     {"/assets/a b.css", "spaced"}};
  shell::AppContext context;
  context.assets = assets.table();
  // The rows cover missing and doubled slashes, a trailing slash, a query with a fragment, and
  // escapes ("%6D" is "m"). The last one ends in an incomplete escape, matches no entry and gets
  // the start page.
  struct Case {
    const char* path;
    const char* bytes;
  } cases[] = {
      {"", "start"},           {"/", "start"},
      {"/calendar", "start"},  {"/index.html", "start"},
      {"index.html", "start"}, {"/about", "about"},
      {"/docs", "docs"},       {"/docs/", "docs"},
      {"/assets/main.js", "script"},  {"assets/main.js", "script"},
      {"//assets/main.js", "script"}, {"/assets/main.js?v=2#top", "script"},
      {"/assets/%6Dain.js", "script"}, {"/assets/a%20b.css", "spaced"},
      {"/assets/missing.js", "start"}, {"/assets/main.js%", "start"},
  };
  for (const auto& c : cases) {
    auto served = serve_asset(context, c.path);
    ASSERT_TRUE(served) << c.path;
    EXPECT_EQ(served->bytes, c.bytes) << c.path;
  }
}

// Without "/index.html" the last fallback finds nothing, even for the root, yet an entry with its
// own path is still served.
TEST(AssetLookup, NotFoundOnlyWhenTheStartPageIsMissingToo) {
  FakeAssets assets{{"/assets/main.js", "script"}};
  shell::AppContext context;
  context.assets = assets.table();
  EXPECT_FALSE(serve_asset(context, "/calendar"));
  EXPECT_FALSE(serve_asset(context, "/"));
  EXPECT_FALSE(serve_asset(context, ""));
  ASSERT_TRUE(serve_asset(context, "/assets/main.js"));
}

// The start page is in the table on purpose: a damaged entry must give no answer rather than fall
// back to it.
TEST(AssetLookup, ADamagedEntryIsNotServed) {
  FakeAssets assets{{"/index.html", "start"}};
  std::string cut = testing::brotli(std::string(4096, 'x') + "tail");
  // Half of a valid stream leaves the decoder asking for more input, which is a different failure
  // from the garbage below.
  assets.add_raw("/assets/cut.js", cut.substr(0, cut.size() / 2));
  assets.add_raw("/assets/garbage.js", "definitely not brotli");
  shell::AppContext context;
  context.assets = assets.table();
  EXPECT_FALSE(serve_asset(context, "/assets/cut.js"));
  EXPECT_FALSE(serve_asset(context, "/assets/garbage.js"));
}

// Rows with a known extension have empty content, which shows that the extension is enough. The
// others have no extension, "/.hidden" included, and are judged by their bytes.
TEST(AssetMime, FromThePathElseFromTheContent) {
  struct Case {
    const char* path;
    // A std::string, not a const char*, because two rows hold NUL bytes and need an explicit
    // length.
    std::string content;
    const char* mime;
  } cases[] = {
      {"/index.html", "", "text/html"},
      {"/assets/index-B6.js", "", "text/javascript"},
      {"/assets/worker.mjs", "", "text/javascript"},
      {"/assets/index-Dc.css", "", "text/css"},
      {"/quellstone.svg", "", "image/svg+xml"},
      {"/icons/32x32.PNG", "", "image/png"},
      {"/favicon.ico", "", "image/x-icon"},
      {"/manifest.json", "", "application/json"},
      {"/assets/font.woff2", "", "font/woff2"},
      {"/assets/photo.jpeg", "", "image/jpeg"},
      {"/page", "  <!DOCTYPE html><html></html>", "text/html"},
      {"/drawing", "<svg xmlns='http://www.w3.org/2000/svg'/>", "image/svg+xml"},
      {"/picture", std::string("\x89PNG\r\n\x1a\n\0\0", 10), "image/png"},
      {"/LICENSE", "MIT — free to use", "text/plain"},
      {"/blob", std::string("\x00\x01\xff\xfe", 4), "application/octet-stream"},
      {"/.hidden", "plain", "text/plain"},
  };
  for (const auto& c : cases) EXPECT_EQ(mime_type_of(c.path, c.content), c.mime) << c.path;
}

// The start page in the same table does get a policy, so the absence here comes from the type of
// the asset, not from the context.
TEST(AssetMime, ServedScriptsAndStylesCarryNoPolicy) {
  FakeAssets assets{{"/index.html", kPage}, {"/assets/main.js", kBundle}, {"/assets/index.css", "a{}"}};
  auto context = generate_context(assets.table());
  auto script = serve_asset(*context, "/assets/main.js");
  ASSERT_TRUE(script);
  EXPECT_EQ(script->mime_type, "text/javascript");
  EXPECT_FALSE(script->content_security_policy);
  auto style = serve_asset(*context, "/assets/index.css");
  ASSERT_TRUE(style);
  EXPECT_EQ(style->mime_type, "text/css");
  EXPECT_FALSE(style->content_security_policy);
}

TEST(ScriptHash, IsTheBase64OfTheSha256Digest) {
  // The literal pins the whole format, with the quotes and the prefix, independently of the
  // expected_hash helper.
  EXPECT_EQ(sha256_source(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
  EXPECT_EQ(sha256_source(kBundle), expected_hash(kBundle));
}

// The stylesheet and the SVG are there to show that only scripts add hashes.
TEST(PagePolicy, StartPageGetsScriptHashesAndTheStyleNonce) {
  FakeAssets assets{{"/assets/chunk.js", kChunk},
                     {"/logo.svg", "<svg/>"},
                     {"/assets/main.js", kBundle},
                     {"/index.html", kPage},
                     {"/assets/index.css", "a{}"}};
  auto context = generate_context(assets.table());
  auto page = serve_asset(*context, "/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->mime_type, "text/html");
  ASSERT_TRUE(page->content_security_policy);
  Policy policy = parse_policy(*page->content_security_policy);

  // Four configured directives, plus script-src and style-src, make six.
  ASSERT_EQ(policy.size(), 6u) << *page->content_security_policy;
  // The configured directives come first and unchanged; the added ones follow in the order
  // serve_asset admits them.
  EXPECT_EQ(Policy(policy.begin(), policy.begin() + 4), context->csp);
  EXPECT_EQ(policy[4].first, "script-src");
  // No nonce stands between 'self' and the hashes, since the page has no script placeholder. The
  // order of the two hashes is part of the check.
  EXPECT_EQ(policy[4].second, (std::vector<std::string>{"'self'", expected_hash(kChunk), expected_hash(kBundle)}));

  auto nonces = attribute_nonces(page->bytes);
  ASSERT_EQ(nonces.size(), 1u) << page->bytes;
  EXPECT_TRUE(is_u64_decimal(nonces[0])) << nonces[0];
  // The nonce in the header must be the one written into the page, or the browser would refuse the
  // style.
  EXPECT_EQ(policy[5], (shell::CspDirective{"style-src", {"'self'", "'nonce-" + nonces[0] + "'"}}));
  // The common prefix of both placeholders is searched, so a leftover of either kind fails.
  EXPECT_EQ(page->bytes.find("__QUELL_"), std::string::npos);
}

// "/calendar" falls back to the start page, so both loads serve the same entry from the same
// context and can differ only in their nonces.
TEST(PagePolicy, EveryLoadDrawsAFreshNonce) {
  FakeAssets assets{{"/index.html", kPage}};
  auto context = generate_context(assets.table());
  auto first = serve_asset(*context, "/index.html");
  auto second = serve_asset(*context, "/calendar");
  ASSERT_TRUE(first && second);
  auto a = attribute_nonces(first->bytes), b = attribute_nonces(second->bytes);
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_NE(a[0], b[0]);
  EXPECT_NE(first->content_security_policy, second->content_security_policy);
  // The second header must carry the nonce of its own page, not just one that differs from the
  // first.
  EXPECT_NE(second->content_security_policy->find("'nonce-" + b[0] + "'"), std::string::npos);
}

// Two placeholders need two different nonces, listed in page order behind 'self' and before the
// bundle's hash.
TEST(PagePolicy, OneNonceSourcePerScriptPlaceholderBeforeTheHashes) {
  const std::string page =
      "<html><script nonce=\"__QUELL_SCRIPT_NONCE__\">a()</script>"
      "<script nonce=\"__QUELL_SCRIPT_NONCE__\">b()</script></html>";
  FakeAssets assets{{"/index.html", page}, {"/assets/main.js", kBundle}};
  auto context = generate_context(assets.table());
  auto served = serve_asset(*context, "/");
  ASSERT_TRUE(served);
  auto nonces = attribute_nonces(served->bytes);
  ASSERT_EQ(nonces.size(), 2u);
  EXPECT_NE(nonces[0], nonces[1]);
  Policy policy = parse_policy(*served->content_security_policy);
  EXPECT_EQ(*sources_of(policy, "script-src"),
            (std::vector<std::string>{"'self'", "'nonce-" + nonces[0] + "'", "'nonce-" + nonces[1] + "'",
                                      expected_hash(kBundle)}));
  // Without a style placeholder there is nothing to admit, so the directive is not created at all.
  EXPECT_EQ(sources_of(policy, "style-src"), nullptr);
}

// The page has no placeholders and the table has no scripts, so both admit calls return early and
// the header parses back to the configured policy.
TEST(PagePolicy, NothingAddedWithoutNoncesOrHashes) {
  FakeAssets assets{{"/index.html", "<html><body>plain</body></html>"}};
  auto context = generate_context(assets.table());
  auto served = serve_asset(*context, "/");
  ASSERT_TRUE(served);
  EXPECT_EQ(parse_policy(*served->content_security_policy), context->csp);
}

TEST(PagePolicy, ExtendsAConfiguredDirectiveAndAddsThePagesInlineHashes) {
  FakeAssets assets{{"/index.html", kPage}, {"/help.html", "<html>help</html>"}, {"/assets/main.js", kBundle}};
  auto base = generate_context(assets.table());
  // In the first case 'self' is missing and is added behind the configured source; in the second
  // it is already there and must not appear twice.
  struct Case {
    std::vector<std::string> configured;
    std::vector<std::string> served;
  } cases[] = {
      {{"https://cdn.example"}, {"https://cdn.example", "'self'", expected_hash(kBundle), "'sha256-inline'"}},
      {{"'self'", "https://cdn.example"}, {"'self'", "https://cdn.example", expected_hash(kBundle), "'sha256-inline'"}},
  };
  for (const auto& c : cases) {
    // Each case changes its own copy, so the directive inserted for one does not reach the next.
    shell::AppContext context = *base;
    // Inserted at index 1, not at the end, to show that an existing directive is extended in
    // place.
    context.csp.insert(context.csp.begin() + 1, {"script-src", c.configured});
    // The keys are table paths. "/" and "/help" must therefore be resolved to "/index.html" and
    // "/help.html" before their hashes are looked up.
    context.inline_script_hashes = {{"/index.html", {"'sha256-inline'"}}, {"/help.html", {"'sha256-help'"}}};
    Policy policy = parse_policy(*serve_asset(context, "/")->content_security_policy);
    // Four configured directives, the inserted script-src and the style-src for the page's nonce.
    ASSERT_EQ(policy.size(), 6u);
    EXPECT_EQ(policy[1], (shell::CspDirective{"script-src", c.served}));
    auto help_sources = c.served;
    // A page's own hashes come last, so only the final source differs between the two pages.
    help_sources.back() = "'sha256-help'";
    EXPECT_EQ(*sources_of(parse_policy(*serve_asset(context, "/help")->content_security_policy), "script-src"),
              help_sources);
  }
}

}  // namespace
}  // namespace quell::config
