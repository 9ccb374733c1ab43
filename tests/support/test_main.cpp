// The main of every C++ test program: the test thread is the main thread,
// and HOME and the XDG folders point at a fresh folder, so no test touches
// the real user's files.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "shell/main_thread.h"
#include "tests/support/temp_dir.h"

int main(int argc, char** argv) {
  quell::shell::mark_main_thread();
  std::string root = (std::filesystem::temp_directory_path() / "quell-home-XXXXXX").string();
  if (mkdtemp(root.data())) quell::testing::isolate_home(root);
  ::testing::InitGoogleTest(&argc, argv);
  int status = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return status;
}
