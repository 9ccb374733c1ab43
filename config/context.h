#pragma once
#include <memory>

#include "shell/context.h"

namespace quell::config {

// The complete application context from the fixed configuration and the
// embedded assets. Called once per process, on the configuration thread.
std::shared_ptr<const shell::AppContext> generate_context(const shell::EmbeddedAssetTable& assets);

}  // namespace quell::config
