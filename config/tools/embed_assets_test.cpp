// The generated table against the folder it was generated from: every file,
// its exact bytes, its path however awkward, in sorted order.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "config/asset_codec.h"
#include "config/embedded_assets.h"
#include "tests/support/temp_dir.h"

namespace quell::config {
namespace {

namespace fs = std::filesystem;

TEST(EmbedAssets, TheTableHoldsEveryFileOfTheBuildUnchanged) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(QUELL_EMBED_FIXTURE)) {
    if (!entry.is_regular_file()) continue;
    files["/" + fs::relative(entry.path(), QUELL_EMBED_FIXTURE).generic_string()] =
        testing::read_file(entry.path().string());
  }
  // Without this file the comparison could pass with no quote, backslash or non-ASCII letter
  // tried.
  ASSERT_TRUE(files.count("/deep/er/odd \"name\" \\ é?.txt")) << "fixture written";

  const auto& table = embedded_assets();
  // Equal sizes are asserted first because the loop advances `file` once per table entry and would
  // otherwise run past the end. The map's sorted keys also make this a check of the table's order.
  ASSERT_EQ(table.size(), files.size());
  auto file = files.begin();
  for (const auto& asset : table) {
    EXPECT_EQ(asset.path, file->first);
    auto bytes = decompress_asset(asset.compressed);
    ASSERT_TRUE(bytes) << asset.path;
    EXPECT_EQ(*bytes, file->second) << asset.path;
    ++file;
  }
}

TEST(EmbedAssets, LargeFilesAreCompressed) {
  for (const auto& asset : embedded_assets()) {
    if (asset.path == "/assets/large.txt") {
      // The limit is on the stored bytes, not the decompressed ones.
      EXPECT_LT(asset.compressed.size(), 1024u);
      return;
    }
  }
  FAIL() << "no /assets/large.txt in the table";
}

}  // namespace
}  // namespace quell::config
