/*
 * Checks the ids and order of both lists and the version that the "app" area reports, using fresh
 * objects from the two factories.
 */
#include "lib/plugins.h"

#include <gtest/gtest.h>

#include "tests/support/recording_resolver.h"

namespace quell::lib {
namespace {

TEST(Plugins, TheEightKeepTheirOrderAndSecureStorageComesNinth) {
  std::vector<std::string> ids;
  for (const auto& p : make_plugins()) ids.emplace_back(p->id());
  EXPECT_EQ(ids, (std::vector<std::string>{"auth-session", "os", "shell", "dialog", "opener", "store", "fs",
                                           "notification", "secure-storage"}));
  std::vector<std::string> areas;
  for (const auto& p : make_core_areas()) areas.emplace_back(p->id());
  EXPECT_EQ(areas, (std::vector<std::string>{"app", "path", "resources"}));
}

TEST(Plugins, TheAppVersionIsTheConfiguredOne) {
  auto areas = make_core_areas();
  auto resolver = std::make_shared<testing::RecordingResolver>();
  // Index 0 is the "app" area, as the test above establishes.
  areas[0]->handle("version", testing::make_request("version", "{}", resolver));
  ASSERT_TRUE(resolver->wait());
  // The answer is JSON text, so the quotes belong to the expected value.
  EXPECT_EQ(resolver->text(), "\"4.2.0\"");
}

}  // namespace
}  // namespace quell::lib
