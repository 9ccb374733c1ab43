/*
 * Maps a file name's extension to a media type by binary search in a table fixed at compile time.
 * The extension is lower-cased before the search, so table keys must be lower case to be found.
 * The views returned point at string literals and stay valid for the whole run.
 */
#include "video_server/media_types.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace quell::video_server {

namespace {

struct Entry {
  std::string_view extension;
  std::string_view type;
};

// Kept sorted by extension for the binary search below.
constexpr std::array kTable = std::to_array<Entry>({
    {"3g2", "video/3gpp2"},
    {"3gp", "video/3gpp"},
    {"aac", "audio/aac"},
    {"arw", "image/x-sony-arw"},
    {"avi", "video/x-msvideo"},
    {"avif", "image/avif"},
    {"bmp", "image/bmp"},
    {"cr2", "image/x-canon-cr2"},
    {"cr3", "image/x-canon-cr3"},
    {"csv", "text/csv"},
    {"dng", "image/x-adobe-dng"},
    {"flac", "audio/flac"},
    {"flv", "video/x-flv"},
    {"gif", "image/gif"},
    {"heic", "image/heic"},
    {"heif", "image/heif"},
    {"jpeg", "image/jpeg"},
    {"jpg", "image/jpeg"},
    {"json", "application/json"},
    {"m2ts", "video/mp2t"},
    {"m4a", "audio/mp4"},
    {"m4v", "video/x-m4v"},
    {"mkv", "video/x-matroska"},
    {"mov", "video/quicktime"},
    {"mp3", "audio/mpeg"},
    {"mp4", "video/mp4"},
    {"mpeg", "video/mpeg"},
    {"mpg", "video/mpeg"},
    {"mts", "video/mp2t"},
    {"nef", "image/x-nikon-nef"},
    {"oga", "audio/ogg"},
    {"ogg", "audio/ogg"},
    {"ogv", "video/ogg"},
    {"opus", "audio/opus"},
    {"pdf", "application/pdf"},
    {"png", "image/png"},
    {"qoi", "image/qoi"},
    {"tif", "image/tiff"},
    {"tiff", "image/tiff"},
    {"ts", "video/mp2t"},
    {"txt", "text/plain"},
    {"wav", "audio/wav"},
    {"webm", "video/webm"},
    {"webp", "image/webp"},
    {"wmv", "video/x-ms-wmv"},
    {"zip", "application/zip"},
});

// An entry out of order stops the build instead of making lower_bound miss it at run time. Digits
// sort before letters and a prefix before the longer word: 3gp, aac, avi, avif.
static_assert(std::is_sorted(kTable.begin(), kTable.end(),
                             [](const Entry& a, const Entry& b) { return a.extension < b.extension; }));

constexpr std::string_view kUnknown = "application/octet-stream";

}  // namespace

std::string_view media_type_for(std::string_view path) {
  size_t slash = path.rfind('/');
  // Only the last path component counts, so the dot in "/v.mp4/noextension" does not start an
  // extension.
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // A leading dot counts like any other: a file named ".mp4" is video/mp4.
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot + 1 == name.size()) return kUnknown;
  std::string extension(name.substr(dot + 1));
  for (char& ch : extension) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  auto it = std::lower_bound(kTable.begin(), kTable.end(), extension,
                             [](const Entry& e, const std::string& ext) { return e.extension < ext; });
  // lower_bound gives the first entry not below the key, which need not be a match: "xyz" lands on
  // "zip", and a key above "zip" on end(), which must not be read.
  return it != kTable.end() && it->extension == extension ? it->type : kUnknown;
}

}  // namespace quell::video_server
