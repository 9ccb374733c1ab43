#pragma once
// What the asset table's consumers share: decompressing an entry, naming its
// MIME type and hashing a script the way the security policy writes it.
#include <optional>
#include <string>
#include <string_view>

namespace quell::config {

// The uncompressed bytes of one Brotli entry; nullopt when the data is damaged.
std::optional<std::string> decompress_asset(std::string_view compressed);

// The MIME type from the path's extension, else from the content.
std::string mime_type_of(std::string_view path, std::string_view content);

// True for the assets served as scripts: the ones ScriptHashes covers.
bool is_script_asset(std::string_view path);

// The policy source "'sha256-" + base64 of SHA-256 of `bytes` + "'".
std::string sha256_source(std::string_view bytes);

}  // namespace quell::config
