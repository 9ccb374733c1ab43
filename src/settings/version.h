#pragma once
#include <string_view>

namespace quell::settings {

// The fixed build text shown in the settings screen's build line; not the
// configured application version.
inline constexpr std::string_view kBuildText = "619262";

// The configured application version (what the app plug-in answers).
inline constexpr std::string_view kAppVersion = "4.2.0";

}  // namespace quell::settings
