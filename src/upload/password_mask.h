#pragma once
// Server text may repeat the command line that carried the password ("530
// Login incorrect: PASS …"); it is masked before it reaches an error text,
// a console line or an event.
#include <string>
#include <string_view>

namespace quell::upload {

inline constexpr std::string_view kPasswordMask = "********";

// `text` with every occurrence of `password` replaced by kPasswordMask;
// unchanged when the password is empty.
std::string mask_password(std::string text, std::string_view password);

}  // namespace quell::upload
