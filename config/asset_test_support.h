/*
 * Builds Brotli-compressed asset tables for tests and takes served output apart for checking.
 * FakeAssets compresses plain bytes through brotli() and hands out the finished table, while
 * add_raw stores data untouched. On the reading side, parse_policy turns a header into ordered
 * directives that sources_of can search, and expected_hash computes a script's policy source
 * directly with OpenSSL.
 */
#pragma once
// Test fixtures of the asset scheme: tables compressed the way the build
// compresses the web build, and readers of a served page and its policy.
#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <charconv>
#include <deque>
#include <initializer_list>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "shell/context.h"

namespace quell::config::testing {

inline std::string brotli(const std::string& bytes) {
  size_t size = BrotliEncoderMaxCompressedSize(bytes.size()) + 16;
  std::string out(size, '\0');
  BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                        reinterpret_cast<const uint8_t*>(bytes.data()), &size, reinterpret_cast<uint8_t*>(out.data()));
  // The encoder has overwritten size, first the capacity of the buffer, with the number of bytes
  // written, so this trims the unused tail.
  out.resize(size);
  return out;
}

class FakeAssets {
 public:
  // {path, uncompressed bytes} in table order.
  FakeAssets(std::initializer_list<std::pair<std::string, std::string>> files) {
    for (const auto& [path, bytes] : files) add_raw(path, brotli(bytes));
  }
  // A copied table would still view the strings of the object it was copied from, so copying is
  // ruled out.
  FakeAssets(const FakeAssets&) = delete;
  FakeAssets& operator=(const FakeAssets&) = delete;

  // An entry whose data is stored as given (damaged entries).
  void add_raw(const std::string& path, const std::string& compressed) {
    // The entry views these stored strings, not the arguments, so temporaries may be passed in. A
    // deque keeps its elements in place on emplace_back; a vector could move them and leave
    // earlier views dangling.
    const std::string& p = storage_.emplace_back(path);
    const std::string& c = storage_.emplace_back(compressed);
    table_.push_back({p, c});
  }

  const shell::EmbeddedAssetTable& table() const { return table_; }

 private:
  std::deque<std::string> storage_;  // stable addresses for the views
  shell::EmbeddedAssetTable table_;
};

using Policy = std::vector<shell::CspDirective>;

// "'sha256-…'" computed apart from the code under test.
inline std::string expected_hash(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  // Base64 turns each started group of 3 bytes into 4 characters: 32 digest bytes give 4 * ((32 +
  // 2) / 3) = 44. EVP_EncodeBlock also writes a closing NUL, which lands on the string's own
  // terminator.
  std::string encoded(4 * ((length + 2) / 3), '\0');
  EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()), digest, static_cast<int>(length));
  return "'sha256-" + encoded + "'";
}

inline Policy parse_policy(const std::string& header) {
  Policy policy;
  size_t start = 0;
  // The test is <= so that a header ending in "; " gets one more round with an empty part, which
  // is reported below as a failure. An empty header fails the same way.
  while (start <= header.size()) {
    size_t end = header.find("; ", start);
    std::string part = header.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::vector<std::string> words;
    for (size_t at = 0; at < part.size();) {
      size_t space = part.find(' ', at);
      words.push_back(part.substr(at, space == std::string::npos ? std::string::npos : space - at));
      at = space == std::string::npos ? part.size() : space + 1;
    }
    EXPECT_FALSE(words.empty()) << header;
    if (!words.empty()) policy.emplace_back(words[0], std::vector<std::string>(words.begin() + 1, words.end()));
    if (end == std::string::npos) break;
    start = end + 2;
  }
  return policy;
}

// The result points into the policy and is valid only as long as that is; nullptr means that no
// directive has this name.
inline const std::vector<std::string>* sources_of(const Policy& policy, const std::string& name) {
  for (const auto& [directive, sources] : policy) {
    if (directive == name) return &sources;
  }
  return nullptr;
}

inline std::vector<std::string> attribute_nonces(const std::string& page) {
  std::vector<std::string> found;
  // The backslash keeps the last quote from closing the raw string right after the parenthesis;
  // the regex reads it as a plain quote.
  static const std::regex nonce(R"(nonce="([^"]*)\")");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), nonce); it != std::sregex_iterator(); ++it) {
    found.push_back((*it)[1]);
  }
  return found;
}

inline bool is_u64_decimal(const std::string& text) {
  uint64_t value = 0;
  // from_chars takes no sign or leading space for an unsigned value and reports overflow:
  // 18446744073709551615 passes, one more fails. Comparing end rejects trailing characters, as in
  // "12a".
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace quell::config::testing
