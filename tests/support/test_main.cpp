// The main of every C++ test program: the test thread is the main thread.
#include <gtest/gtest.h>

#include "shell/main_thread.h"

int main(int argc, char** argv) {
  quell::shell::mark_main_thread();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
