#pragma once
#include "shell/context.h"

namespace quell::config {

// The web build's files, Brotli-compressed, generated at build time.
const shell::EmbeddedAssetTable& embedded_assets();

}  // namespace quell::config
