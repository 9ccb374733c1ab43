/*
 * Replaces each match and searches on behind the inserted mask, so a password found inside the
 * mask cannot match again.
 */
#include "upload/password_mask.h"

namespace quell::upload {

std::string mask_password(std::string text, std::string_view password) {
  if (password.empty()) return text;
  for (size_t at = text.find(password); at != std::string::npos; at = text.find(password, at + kPasswordMask.size()))
    text.replace(at, password.size(), kPasswordMask);
  return text;
}

}  // namespace quell::upload
