/*
 * Turns an embedded asset into what a response needs: its plain bytes, its MIME type and, for a
 * script, the hash source of the security policy. The functions share no state, but content can
 * only be judged after decompress_asset has unpacked it. The lower-cased extension decides the
 * type first; the content counts when the extension is absent or not in the table.
 */
#include "config/asset_codec.h"

#include <brotli/decode.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>

#include "common/utf8.h"

namespace quell::config {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  // The lambda takes unsigned char because std::tolower is undefined for the negative values a
  // plain char may hold.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// "js" for "/assets/index-x.js"; empty without an extension.
std::string extension_of(std::string_view path) {
  size_t slash = path.rfind('/');
  // Folders are cut off first so that their dots don't count: "/v1.2/page" has no extension.
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? std::string() : lower(name.substr(dot + 1));
}

struct MimeByExtension {
  const char* extension;
  const char* mime;
};

// Extensions must be lower case and without the dot, as extension_of returns them, or they never
// match.
constexpr MimeByExtension kMimeTypes[] = {
    {"html", "text/html"},        {"htm", "text/html"},
    {"js", "text/javascript"},    {"mjs", "text/javascript"},
    {"cjs", "text/javascript"},   {"css", "text/css"},
    {"json", "application/json"}, {"map", "application/json"},
    {"webmanifest", "application/manifest+json"},
    {"svg", "image/svg+xml"},     {"png", "image/png"},
    {"jpg", "image/jpeg"},        {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},         {"webp", "image/webp"},
    {"avif", "image/avif"},       {"ico", "image/x-icon"},
    {"woff", "font/woff"},        {"woff2", "font/woff2"},
    {"ttf", "font/ttf"},          {"otf", "font/otf"},
    {"wasm", "application/wasm"}, {"txt", "text/plain"},
    {"xml", "application/xml"},   {"pdf", "application/pdf"},
    {"mp4", "video/mp4"},         {"webm", "video/webm"},
    {"mp3", "audio/mpeg"},        {"wav", "audio/wav"},
};

// Only `text` is lowered, so `prefix` must be given in lower case.
bool starts_with_ci(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && lower(text.substr(0, prefix.size())) == prefix;
}

std::string sniff(std::string_view content) {
  std::string_view head = content;
  while (!head.empty() && std::isspace(static_cast<unsigned char>(head.front()))) head.remove_prefix(1);
  if (starts_with_ci(head, "<!doctype html") || starts_with_ci(head, "<html")) return "text/html";
  // An XML prologue alone is not enough; without a lower-case "<svg" somewhere in it, the document
  // ends up as plain text.
  if (starts_with_ci(head, "<svg") || (starts_with_ci(head, "<?xml") && head.find("<svg") != std::string_view::npos)) {
    return "image/svg+xml";
  }
  // Signatures must sit at byte 0, so they are compared with `content`, not with the trimmed
  // `head`.
  if (content.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) return "image/png";
  if (content.substr(0, 4) == "wOF2") return "font/woff2";
  // NUL is valid UTF-8, so it needs its own check.
  bool text = is_valid_utf8(content) &&
              std::none_of(content.begin(), content.end(), [](char c) { return c == '\0'; });
  return text ? "text/plain" : "application/octet-stream";
}

}  // namespace

std::optional<std::string> decompress_asset(std::string_view compressed) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!state) return std::nullopt;
  std::string out;
  const uint8_t* next_in = reinterpret_cast<const uint8_t*>(compressed.data());
  size_t available_in = compressed.size();
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  // The decoder advances next_in and available_in itself, while the output chunk starts afresh
  // each round: 150,000 bytes arrive as 65,536 + 65,536 + 18,928.
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    std::array<uint8_t, 64 * 1024> chunk;
    uint8_t* next_out = chunk.data();
    size_t available_out = chunk.size();
    result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - available_out);
  }
  BrotliDecoderDestroyInstance(state);
  // NEEDS_MORE_INPUT here means the entry was cut short.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0) return std::nullopt;
  return out;
}

std::string mime_type_of(std::string_view path, std::string_view content) {
  std::string extension = extension_of(path);
  for (const auto& entry : kMimeTypes) {
    if (extension == entry.extension) return entry.mime;
  }
  return sniff(content);
}

// With empty content an unknown extension can't sniff as a script, so the extension alone decides.
bool is_script_asset(std::string_view path) { return mime_type_of(path, {}) == "text/javascript"; }

std::string sha256_source(std::string_view bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  // Base64 of 32 bytes takes 4 * (34 / 3) = 44 characters, and EVP_EncodeBlock adds a NUL that its
  // returned length leaves out.
  unsigned char encoded[4 * ((SHA256_DIGEST_LENGTH + 2) / 3) + 1];
  int length = EVP_EncodeBlock(encoded, digest, SHA256_DIGEST_LENGTH);
  return "'sha256-" + std::string(reinterpret_cast<const char*>(encoded), length) + "'";
}

}  // namespace quell::config
