/*
 * Runs console_escape over a table of inputs and the exact text expected for each.
 */
#include "common/console_text.h"

#include <gtest/gtest.h>

namespace quell {
namespace {

TEST(ConsoleEscape, ControlCharactersCannotForgeALine) {
  // The length 7 keeps the zero byte inside "nul\0end", where a bare literal would stop. The last
  // row shows that a backslash is not doubled.
  const std::pair<std::string, std::string> cases[] = {
      {"ftp.example.com", "ftp.example.com"},
      {"host\n📡 [Core] Connecting to evil", "host\\n📡 [Core] Connecting to evil"},
      {"a\r\nb\tc", "a\\r\\nb\\tc"},
      {std::string("nul\0end", 7), "nul\\x00end"},
      {"\x1b[2Jcleared\x7f", "\\x1b[2Jcleared\\x7f"},
      {"Ünïcödé 🏠 stays", "Ünïcödé 🏠 stays"},
      {"back\\slash", "back\\slash"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(console_escape(text), shown);
}

}  // namespace
}  // namespace quell
