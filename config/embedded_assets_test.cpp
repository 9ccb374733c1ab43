// The real web build as the program carries it: the start page, the table
// and the script hashes must all come from the same build output.
#include "config/embedded_assets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "config/asset_server.h"
#include "config/asset_test_support.h"
#include "config/context.h"

#ifdef QUELL_HAVE_WEB_ASSETS

namespace quell::config {
namespace {

using namespace testing;

// A missing text is recorded as a failure without ending the test, so one run can report several
// missing pieces.
size_t position(const std::string& page, const std::string& text) {
  size_t at = page.find(text);
  EXPECT_NE(at, std::string::npos) << "missing " << text;
  return at;
}

// The value of `attribute` in the first tag that starts with `tag_start`.
std::string attribute_of(const std::string& page, const std::string& tag_start, const std::string& attribute) {
  // For <style nonce="7"> the tag text runs up to the ">", the value starts at 7 + 5 + 2 = 14 and
  // ends before the next quote, giving "7". A missing tag or attribute gives an empty string,
  // which callers must check for.
  size_t tag = page.find(tag_start);
  if (tag == std::string::npos) return "";
  size_t end = page.find('>', tag);
  std::string text = page.substr(tag, end - tag);
  size_t value = text.find(attribute + "=\"");
  if (value == std::string::npos) return "";
  value += attribute.size() + 2;
  return text.substr(value, text.find('"', value) - value);
}

TEST(EmbeddedAssets, TheStartPageIsLaidOutForThePolicy) {
  auto context = generate_context(embedded_assets());
  auto served = serve_asset(*context, "/");
  ASSERT_TRUE(served);
  const std::string& page = served->bytes;
  EXPECT_EQ(served->mime_type, "text/html");

  position(page, "<meta charset=\"UTF-8\"");
  position(page,
           "content=\"width=device-width, initial-scale=1.0, maximum-scale=1.0, user-scalable=no, viewport-fit=cover\"");
  position(page, "<title>Quellstone</title>");
  position(page, "background-color:#1e1e1e");
  size_t style = position(page, "<style nonce=\"");
  size_t script = position(page, "<script type=\"module\" crossorigin src=\"/assets/");
  size_t sheet = position(page, "<link rel=\"stylesheet\" crossorigin href=\"/assets/");
  size_t head_end = position(page, "</head>");
  // The nonce-bearing style comes first, then the module script, then the stylesheet, all within
  // the head.
  EXPECT_LT(style, script);
  EXPECT_LT(script, sheet);
  EXPECT_LT(sheet, head_end);
  EXPECT_EQ(page.find("<style", style + 1), std::string::npos) << "one style element";
  EXPECT_EQ(page.find("<script", script + 1), std::string::npos) << "no inline script";
  std::string body = page.substr(position(page, "<body>") + 6);
  // Whitespace is dropped so that the build's indentation does not matter. This also joins the tag
  // name and its attribute, hence "<divid=" in the expected text.
  body.erase(std::remove_if(body.begin(), body.end(), ::isspace), body.end());
  EXPECT_EQ(body, "<divid=\"root\"></div></body></html>");

  // Everything the page names is in the table under the right type.
  for (const auto& [tag, attribute, mime] :
       {std::tuple{"<script type=\"module\"", "src", "text/javascript"},
        std::tuple{"<link rel=\"stylesheet\"", "href", "text/css"},
        std::tuple{"<link rel=\"icon\"", "href", "image/svg+xml"}}) {
    std::string path = attribute_of(page, tag, attribute);
    ASSERT_FALSE(path.empty()) << tag;
    // Looks for the exact path in the table itself, apart from whether serve_asset can answer for
    // it.
    bool listed = std::any_of(embedded_assets().begin(), embedded_assets().end(),
                              [&](const shell::EmbeddedAsset& a) { return a.path == path; });
    EXPECT_TRUE(listed) << path;
    auto asset = serve_asset(*context, path);
    ASSERT_TRUE(asset) << path;
    EXPECT_EQ(asset->mime_type, mime) << path;
    // The policy belongs to the page response; scripts, styles and icons are served without one.
    EXPECT_FALSE(asset->content_security_policy) << path;
  }
}

TEST(EmbeddedAssets, ThePolicyAdmitsExactlyTheServedScriptsAndThePageStyle) {
  auto context = generate_context(embedded_assets());
  // Collected in the order script-src must have: 'self' first, then one hash per script in table
  // order. The hashes come from the served bytes and are computed apart from the context, so a
  // context built from different bytes fails the comparison.
  std::vector<std::string> hashes{"'self'"};
  for (const auto& asset : embedded_assets()) {
    auto served = serve_asset(*context, asset.path);
    ASSERT_TRUE(served) << asset.path;
    if (served->mime_type == "text/javascript") hashes.push_back(expected_hash(served->bytes));
  }
  // 'self' plus at least one script; without this check, a build with no scripts could pass.
  ASSERT_GE(hashes.size(), 2u) << "the build has a main bundle";

  auto page = serve_asset(*context, "/index.html");
  ASSERT_TRUE(page && page->content_security_policy);
  Policy policy = parse_policy(*page->content_security_policy);
  // Four directives from the context, followed by script-src and style-src. The vectors are
  // compared whole, so an extra, missing or reordered source fails as well.
  ASSERT_EQ(policy.size(), 6u) << *page->content_security_policy;
  EXPECT_EQ(Policy(policy.begin(), policy.begin() + 4), context->csp);
  EXPECT_EQ(policy[4], (shell::CspDirective{"script-src", hashes}));

  // Nonce and policy are read from the same response, because the style is admitted only if the
  // two agree.
  std::string nonce = attribute_of(page->bytes, "<style", "nonce");
  EXPECT_TRUE(is_u64_decimal(nonce)) << nonce;
  EXPECT_EQ(policy[5], (shell::CspDirective{"style-src", {"'self'", "'nonce-" + nonce + "'"}}));
}

}  // namespace
}  // namespace quell::config

#endif  // QUELL_HAVE_WEB_ASSETS
