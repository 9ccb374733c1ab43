/*
 * Checks the type chosen for sample paths; no file is opened, since the choice rests on the text
 * alone.
 */
#include "video_server/media_types.h"

#include <gtest/gtest.h>

namespace quell::video_server {
namespace {

TEST(VideoServerMediaTypes, ChoosesByTheFileNamesExtension) {
  // Besides plain lookups the rows cover upper case, two dots in a name, a dot in a folder's name,
  // a dot at the end, and page types that must stay unknown.
  const std::pair<const char*, const char*> cases[] = {
      {"/v/clip.mp4", "video/mp4"},
      {"/v/clip.MOV", "video/quicktime"},
      {"/v/clip.webm", "video/webm"},
      {"/v/clip.m4v", "video/x-m4v"},
      {"/v/still.JPG", "image/jpeg"},
      {"/v/still.jpeg", "image/jpeg"},
      {"/v/archive.tar.mp3", "audio/mpeg"},
      {"/v/notes.xyz", "application/octet-stream"},
      {"/v/noextension", "application/octet-stream"},
      {"/v.mp4/noextension", "application/octet-stream"},
      {"/v/trailingdot.", "application/octet-stream"},
      {"/v/page.html", "application/octet-stream"},
      {"/v/drawing.svg", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(media_type_for(path), type);
  }
}

}  // namespace
}  // namespace quell::video_server
