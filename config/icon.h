#pragma once
// The default window icon: the application's mark as raw RGBA pixels.
#include <cstdint>
#include <vector>

namespace quell::config {

inline constexpr uint32_t kIconSize = 32;

// kIconSize × kIconSize pixels, 4 bytes each (R, G, B, A), rows top to bottom.
std::vector<uint8_t> draw_window_icon();

}  // namespace quell::config
