/*
 * Owns the path service and passes URLs to the opener, if one is set.
 */
#include "shell/app.h"

namespace quell::shell {

App::App(std::unique_ptr<PathService> paths) : paths_(std::move(paths)) {}

Status App::open_url(const std::string& url) const {
  if (!opener_) return Error{"no opener is available"};
  return opener_(url);
}

}  // namespace quell::shell
