/*
 * Runs `mask_password` over a table of matching, adjacent, absent and empty passwords.
 */
#include "upload/password_mask.h"

#include <gtest/gtest.h>

namespace quell::upload {
namespace {

TEST(MaskPassword, EveryOccurrenceIsMasked) {
  struct Case {
    std::string text, password, shown;
  };
  // In the second row two adjacent matches of 6 letters become two masks of 8 stars, 16 in a row.
  const Case cases[] = {
      {"530 Login incorrect: PASS s3cret", "s3cret", "530 Login incorrect: PASS ********"},
      {"s3crets3cret and s3cret", "s3cret", "**************** and ********"},
      {"530 no password in here", "s3cret", "530 no password in here"},
      {"530 text", "", "530 text"},
      // A password that holds the mask itself cannot loop.
      {"PASS a*a", "*", "PASS a********a"},
  };
  for (const auto& c : cases) EXPECT_EQ(mask_password(c.text, c.password), c.shown) << c.text;
}

}  // namespace
}  // namespace quell::upload
