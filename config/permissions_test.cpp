/*
 * Checks the built-in grant table as it stands, and the matching rules on small tables and scope
 * lists made inside the tests. A call is followed in two stages: admit() decides from caller and
 * command key, then scopes_of_call() gathers the lists that url_in_scope() or path_in_scope()
 * holds the target against. Path checks take their folders from FixedPaths, so the machine's own
 * folders play no part. The shared table is const, so a test that needs a denial changes its own
 * copy. Key counts and lists of special keys are exact: a change to the grants needs a matching
 * change here.
 */
#include "config/permissions.h"

#include <gtest/gtest.h>

#include <map>

namespace quell::config {
namespace {

const std::string kRefusedSuffix = " not allowed by ACL";

TEST(Admission, GrantsAndRefusals) {
  struct Case {
    std::string window;
    bool local;
    std::string key;
    bool admitted;
  };
  // Each refused row breaks one condition: the key has no grant, the window label differs, or the
  // page is remote. "main2" fails because the pattern "main" has to match the whole label, not
  // just its start. The last row passes with a wrong window and a remote page, since its key lacks
  // the "plugin:" prefix.
  const std::vector<Case> cases = {
      {"main", true, "plugin:fs|read_dir", true},
      {"main", true, "plugin:store|set", true},
      {"main", true, "plugin:app|version", true},
      {"main", true, "plugin:event|listen", true},
      {"main", true, "plugin:resources|close", true},
      {"main", true, "plugin:opener|open_url", true},
      {"main", true, "plugin:notification|is_permission_granted", true},
      {"main", true, "plugin:auth-session|start", true},
      {"main", true, "plugin:secure-storage|read", true},
      // Not granted, though the plug-in exists.
      {"main", true, "plugin:fs|copy_file", false},
      {"main", true, "plugin:fs|unwatch", false},
      {"main", true, "plugin:shell|execute", false},
      {"main", true, "plugin:window|close", false},
      // Plug-ins that are not registered at all.
      {"main", true, "plugin:process|restart", false},
      {"main", true, "plugin:updater|check", false},
      {"main", true, "plugin:autostart|is_enabled", false},
      {"main", true, "plugin:deep-link|get_current", false},
      // Another window, a remote page.
      {"settings", true, "plugin:fs|read_dir", false},
      {"main2", true, "plugin:store|get", false},
      {"main", false, "plugin:fs|read_dir", false},
      // The application's own commands never look at the grants.
      {"main", true, "get_changelogs", true},
      {"other", false, "get_changelogs", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window + " " + c.key);
    // This overload carries no page address, which is enough here because the built-in grants have
    // no remote_url.
    Status st = admit(permission_grants(), c.window, c.local, c.key);
    EXPECT_EQ(st.ok(), c.admitted);
    if (!c.admitted) {
      // The whole text is compared, so a command of an unregistered plug-in must read exactly like
      // an ungranted one of a registered plug-in.
      EXPECT_EQ(st.error(), "Command " + c.key + kRefusedSuffix);
    }
  }
}

TEST(Admission, AnyCommandOfADeniedKeyIsRefusedFirst) {
  PermissionGrants grants = build_permission_grants();
  // The denial uses the glob "ma*", which covers "main", so window patterns of denied_commands are
  // matched as globs too and not compared as plain text.
  grants.denied_commands["plugin:fs|stat"].push_back(CommandGrant{{"ma*"}, {}, std::nullopt, std::nullopt});
  EXPECT_EQ(admit(grants, "main", true, "plugin:fs|stat").error(), "Command plugin:fs|stat" + kRefusedSuffix);
  // Denying one key must leave its neighbours in the same plug-in alone.
  EXPECT_TRUE(admit(grants, "main", true, "plugin:fs|exists").ok());
}

TEST(Admission, ARemoteGrantAdmitsOnlyItsAddresses) {
  PermissionGrants grants;
  grants.commands["plugin:os|arch"].push_back(CommandGrant{{"main"}, {}, "https://pages.example/*", std::nullopt});
  EXPECT_TRUE(admit(grants, Caller{"main", false, "https://pages.example/a"}, "plugin:os|arch").ok());
  EXPECT_FALSE(admit(grants, Caller{"main", false, "https://other.example/a"}, "plugin:os|arch").ok());
  // A grant with a remote_url does not extend to the application's own pages: the window matches
  // here, yet the local caller is refused. Serving both kinds of page takes two grants.
  EXPECT_FALSE(admit(grants, Caller{"main", true, {}}, "plugin:os|arch").ok());
}

TEST(GrantTable, HoldsEveryKeyOfEachArea) {
  std::map<std::string, int> per_area;
  for (const auto& [key, list] : permission_grants().commands) {
    ASSERT_TRUE(key.starts_with("plugin:")) << key;
    // Cuts out the area between the 7 characters of "plugin:" and the bar: in "plugin:fs|stat" the
    // bar is at 9, so 9 - 7 = 2 characters give "fs". Keys are counted, not grants, so a key
    // granted twice adds one.
    per_area[key.substr(7, key.find('|') - 7)]++;
    for (const auto& grant : list) {
      // The whole list is compared, so an additional window pattern fails as surely as a missing
      // one.
      EXPECT_EQ(grant.window_patterns, std::vector<std::string>{"main"}) << key;
      EXPECT_TRUE(grant.webview_patterns.empty()) << key;
      EXPECT_FALSE(grant.remote_url) << key;
    }
  }
  const std::map<std::string, int> expected = {
      {"app", 7},   {"event", 4},        {"image", 5},  {"menu", 22},         {"path", 8},
      {"resources", 1}, {"tray", 11},    {"webview", 4}, {"window", 26},      {"auth-session", 1},
      {"dialog", 5}, {"fs", 17},         {"notification", 16}, {"opener", 3}, {"os", 7},
      {"shell", 1}, {"store", 14},       {"secure-storage", 3}};
  EXPECT_EQ(per_area, expected);
  // The per-area numbers above also add up to 155; adding or removing a command means changing
  // both places.
  EXPECT_EQ(permission_grants().commands.size(), 152u + 3u);
  EXPECT_TRUE(permission_grants().denied_commands.empty());
  EXPECT_FALSE(permission_grants().check_app_commands);
}

TEST(GrantTable, DoubleGrantsAndScopeIds) {
  std::vector<std::string> doubled;
  for (const auto& [key, list] : permission_grants().commands) {
    ASSERT_LE(list.size(), 2u) << key;
    if (list.size() == 2) doubled.push_back(key);
  }
  // The map is walked in key order, so this list has to be sorted by key as well; the vectors are
  // compared element by element.
  EXPECT_EQ(doubled, (std::vector<std::string>{"plugin:dialog|open", "plugin:fs|exists", "plugin:fs|mkdir",
                                               "plugin:fs|read_dir", "plugin:fs|read_file", "plugin:fs|write",
                                               "plugin:opener|open_url", "plugin:store|get", "plugin:store|save",
                                               "plugin:store|set"}));
  // The order of the two grants is part of the expectation: first the one without a scope, then
  // the one with scope 1. Since scope lists are collected from matching grants, the second is what
  // brings the URL entries in.
  const auto& open_url = permission_grants().commands.at("plugin:opener|open_url");
  EXPECT_FALSE(open_url[0].scope_id);
  EXPECT_EQ(open_url[1].scope_id, 1u);
  EXPECT_EQ(permission_grants().commands.at("plugin:opener|open_path")[0].scope_id, 2u);
  for (const auto& [key, list] : permission_grants().commands) {
    // Apart from these two opener commands no grant carries a scope id, so the other commands
    // depend on the global list of their plug-in, as the fs commands do.
    if (key == "plugin:opener|open_url" || key == "plugin:opener|open_path") continue;
    for (const auto& grant : list) EXPECT_FALSE(grant.scope_id) << key;
  }
  EXPECT_EQ(permission_grants().command_scopes.at(2).allow.size(), 12u);
  EXPECT_EQ(permission_grants().global_scopes.at("fs").allow.size(), 12u);
}

// Folders for the pattern variables, away from the test's real HOME.
class FixedPaths : public shell::PathService {
 public:
  Outcome<std::string> home_dir() const override { return std::string("/h/u"); }
  Outcome<std::string> app_data_dir() const override { return std::string("/h/u/.local/share/com.quell.stone"); }
  Outcome<std::string> document_dir() const override { return std::string("/h/u/Documents"); }
  Outcome<std::string> download_dir() const override { return std::string("/h/u/Downloads"); }
};

TEST(Scopes, ConfiguredUrlsAndPaths) {
  struct Case {
    std::string key;
    std::string target;
    bool allowed;
  };
  // These rows run against the configured scopes. "/h/u/../../etc/x" resolves to "/etc/x", which
  // is still absolute and so admitted; "./DCIM" and "../x" fail because relative paths are refused
  // whatever the patterns say.
  const std::vector<Case> cases = {
      {"plugin:opener|open_url", "cubicasa://scan/7", true},
      {"plugin:opener|open_url", "aircontrol://", true},
      {"plugin:opener|open_url", "matterport://capture?id=1", true},
      {"plugin:opener|open_url", "zillow3dhome://a/b/c", true},
      {"plugin:opener|open_url", "https://maps.example/search?q=1%202", true},
      {"plugin:opener|open_url", "HTTPS://EXAMPLE.COM/", true},
      {"plugin:opener|open_url", "http://example.com", true},
      {"plugin:opener|open_url", "mailto:someone@example.com", true},
      {"plugin:opener|open_url", "tel:5551234567", true},
      {"plugin:opener|open_url", "ftp://files.example/x", false},
      {"plugin:opener|open_url", "file:///etc/passwd", false},
      {"plugin:opener|open_url", "javascript:alert(1)", false},
      {"plugin:opener|open_url", "/home/u/file.txt", false},
      {"plugin:opener|open_path", "/h/u/Documents/MOBILE_SANDBOX/3-5-25", true},
      {"plugin:opener|open_path", "/", true},
      {"plugin:opener|open_path", "relative/folder", false},
      {"plugin:opener|open_path", "C:/Users/x", false},
      {"plugin:opener|open_path", "", false},
      {"plugin:fs|read_dir", "/media/card/DCIM", true},
      {"plugin:fs|write_file", "/h/u/../../etc/x", true},
      {"plugin:fs|read_dir", "DCIM", false},
      {"plugin:fs|read_dir", "./DCIM", false},
      {"plugin:fs|read_dir", "../x", false},
  };
  FixedPaths paths;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key + " " + c.target);
    // The default Caller is window "main" on a local page, which the table's grants match; another
    // caller would get no scopes from them.
    CallScopes scopes = scopes_of_call(permission_grants(), Caller{}, c.key);
    // The key's ending picks the check: open_url targets are read as addresses, targets of the
    // other keys as paths.
    bool allowed = c.key.ends_with("open_url") ? url_in_scope(scopes, c.target)
                                                                            : path_in_scope(scopes, paths, c.target);
    EXPECT_EQ(allowed, c.allowed);
  }
}

TEST(Scopes, PathPatternsWithVariablesAndWildcards) {
  struct Case {
    std::string pattern;
    std::string path;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"$HOME/**", "/h/u", true},
      {"$HOME/**", "/h/u/a/b/c.jpg", true},
      {"$HOME/**", "/h/uv/a", false},
      {"$HOME/**", "/h/u/../v", false},
      {"$HOME/**", "/h/u/./a//b", true},
      {"$APPDATA/**", "/h/u/.local/share/com.quell.stone/.settings.dat", true},
      {"$APPDATA/**", "/h/u/.local/share/other", false},
      {"$DOCUMENT/**", "/h/u/Documents/x", true},
      {"$DOWNLOAD/**", "/h/u/Downloads", true},
      {"$DOWNLOAD/**", "/h/u/Documents", false},
      {"/data/*.jpg", "/data/a.jpg", true},
      {"/data/*.jpg", "/data/x/a.jpg", false},
      {"/data/?.jpg", "/data/ab.jpg", false},
      {"/data/**/raw", "/data/raw", true},
      {"/data/**/raw", "/data/2025/03/raw", true},
      {"/data/**/raw", "/data/2025/03/raw/x", false},
      {"$UNKNOWN/**", "/h/u", false},
      {"C:/**", "C:/x", false},
  };
  FixedPaths paths;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern + " " + c.path);
    ScopeLists lists{{Json(c.pattern)}, {}};
    // CallScopes holds plain pointers, so `lists` has to outlive the call.
    EXPECT_EQ(path_in_scope(CallScopes{{&lists}}, paths, c.path), c.allowed);
  }
}

TEST(Scopes, AFolderNameWithGlobCharactersIsTakenLiterally) {
  class StarHome : public FixedPaths {
   public:
    Outcome<std::string> home_dir() const override { return std::string("/h/*"); }
  } paths;
  ScopeLists lists{{Json("$HOME/**")}, {}};
  EXPECT_TRUE(path_in_scope(CallScopes{{&lists}}, paths, "/h/*/a"));
  EXPECT_FALSE(path_in_scope(CallScopes{{&lists}}, paths, "/h/other/a"));
}

TEST(Scopes, ADenyEntryWinsOverEveryAllow) {
  FixedPaths paths;
  ScopeLists command{{Json{{"path", "/**"}}, Json{{"url", "https://*"}}}, {}};
  // The denials sit in a different list from the allowances, so all lists must be searched for a
  // denial before an allow entry counts. Path and URL entries share a list, and each check must
  // pick out its own kind.
  ScopeLists global{{}, {Json("$HOME/.ssh/**"), Json{{"url", "https://blocked.example/*"}}}};
  CallScopes scopes{{&command, &global}};
  EXPECT_TRUE(path_in_scope(scopes, paths, "/h/u/photos"));
  EXPECT_FALSE(path_in_scope(scopes, paths, "/h/u/.ssh/id"));
  EXPECT_TRUE(url_in_scope(scopes, "https://ok.example/"));
  EXPECT_FALSE(url_in_scope(scopes, "https://blocked.example/a"));
}

TEST(Globs, TextPatterns) {
  EXPECT_TRUE(glob_match_text("main", "main"));
  EXPECT_FALSE(glob_match_text("main", "mainx"));
  // Here "*" crosses slashes, unlike in path patterns, where it stays within one folder name.
  EXPECT_TRUE(glob_match_text("m*n", "m/a/i/n"));
  EXPECT_TRUE(glob_match_text("a*b*c", "aXXbYYc"));
  EXPECT_FALSE(glob_match_text("a*b*c", "aXXbYY"));
  EXPECT_TRUE(glob_match_text("?ain", "main"));
  EXPECT_TRUE(glob_match_text("**", ""));
}

}  // namespace
}  // namespace quell::config
