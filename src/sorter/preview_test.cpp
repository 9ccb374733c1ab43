/*
 * Runs the preview commands against real files and measures the answers by decoding them. jpeg_of
 * turns a data URL back into bytes, which are then compared as they are or decoded for their width
 * and height. The PreviewCommand fixture shares one large photo and one RAW file among its tests,
 * which just read them, while files private to a test go into that test's own directory.
 */
#include "sorter/preview.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "sorter/image_render.h"
#include "sorter/raw_preview.h"
#include "tests/media/image_fixture.h"
#include "tests/media/raw_fixture.h"
#include "tests/support/temp_dir.h"

namespace quell::sorter {
namespace {

using testing::Bytes;

constexpr std::string_view kPrefix = "data:image/jpeg;base64,";

// The JPEG bytes of a data URL; empty when it is not one.
Bytes jpeg_of(const std::string& url) {
  // A failed check gives no bytes instead of stopping the test, so the comparison or decode that
  // follows reports it.
  if (url.rfind(kPrefix, 0) != 0) return {};
  static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  Bytes out;
  uint32_t buffer = 0;
  int bits = 0;
  for (char c : url.substr(kPrefix.size())) {
    if (c == '=') break;
    size_t v = alphabet.find(c);
    if (v == std::string::npos) return {};
    // Six bits come in per character and a byte goes out once eight are held. For "/9j/" the
    // values 63 and 61 make 4093 with 12 bits, and 4093 >> 4 is 0xFF; 35 then brings 10 bits, and
    // the cast keeps the low byte of the shifted value, 0xD8. Older bits that shift out of the
    // buffer have already been written.
    buffer = (buffer << 6) | uint32_t(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(uint8_t(buffer >> bits));
    }
  }
  return out;
}

TEST(Preview, KindFollowsTheLowerCasedExtension) {
  // The last rows pin where the extension is looked for: a name that is just "mov" has none, a dot
  // in a directory name does not count, and of "a.arw.jpg" only the final part does.
  struct Case {
    const char* path;
    PreviewKind kind;
  } cases[] = {
      {"/m/clip.MOV", PreviewKind::kVideo},  {"/m/a.mp4", PreviewKind::kVideo},    {"/m/a.Avi", PreviewKind::kVideo},
      {"/m/a.mkv", PreviewKind::kVideo},     {"/m/a.webm", PreviewKind::kVideo},   {"/m/a.m4v", PreviewKind::kImage},
      {"/m/DSC0001.ARW", PreviewKind::kRaw}, {"/m/a.cr2", PreviewKind::kRaw},      {"/m/a.CR3", PreviewKind::kRaw},
      {"/m/a.nef", PreviewKind::kRaw},       {"/m/a.dng", PreviewKind::kRaw},      {"/m/a.jpg", PreviewKind::kImage},
      {"/m/noextension", PreviewKind::kImage}, {"/m/mov", PreviewKind::kImage},    {"/m.mov/a", PreviewKind::kImage},
      {"/m/a.arw.jpg", PreviewKind::kImage},
  };
  for (const Case& c : cases) EXPECT_EQ(preview_kind(c.path), c.kind) << c.path;
}

// A 4000×3000 photo and an ARW whose IFD0 holds a 1600×1200 JPEG and IFD1
// a 160×120 one, made once for the suite.
class PreviewCommand : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    files_ = new Files;
    testing::vips_write(testing::quadrants(4000, 3000), files_->photo);
    testing::TiffWriter w;
    const uint32_t large = w.blob(files_->large_jpeg), thumb = w.blob(files_->thumb_jpeg);
    w.chain({w.ifd(w.jpeg_pointer(large, uint32_t(files_->large_jpeg.size()))),
             w.ifd(w.jpeg_pointer(thumb, uint32_t(files_->thumb_jpeg.size())))});
    testing::write_bytes(files_->raw, w.bytes());
  }
  static void TearDownTestSuite() {
    delete files_;
    files_ = nullptr;
  }

  // dir comes first because members are initialised in order and both paths are built from it.
  struct Files {
    testing::TempDir dir;
    std::string photo = dir / "photo.jpg";
    std::string raw = dir / "DSC0001.ARW";
    Bytes large_jpeg = testing::jpeg_picture(1600, 1200);
    Bytes thumb_jpeg = testing::jpeg_picture(160, 120);
  };
  static inline Files* files_ = nullptr;

  testing::TempDir dir_;
  // These references bind when a test's fixture object is built, after SetUpTestSuite has set
  // files_.
  const std::string& photo_ = files_->photo;
  const std::string& raw_ = files_->raw;
  const Bytes& thumb_jpeg_ = files_->thumb_jpeg;
};

TEST_F(PreviewCommand, AnswersEachKindOfFileOnTheBlockingPool) {
  const std::string junk_raw = dir_.write("broken.nef", std::string(300, 'n'));
  struct Case {
    const char* what;
    std::string path;
    bool high_res;
    int width, height;  // of the answer; 0 for a failure
    std::string error;
  } cases[] = {
      {"JPEG thumbnail", photo_, false, 300, 225, ""},
      {"JPEG full screen", photo_, true, 1200, 900, ""},
      {"RAW full screen: the largest embedded JPEG resized", raw_, true, 1200, 900, ""},
      {"video", dir_ / "clip.MOV", false, 0, 0, kVideoPreviewRefusedText},
      {"video, full screen", dir_ / "clip.mp4", true, 0, 0, kVideoPreviewRefusedText},
      {"RAW that does not exist", dir_ / "gone.cr2", false, 0, 0, "No such file or directory (os error 2)"},
      {"RAW that does not exist, full screen", dir_ / "gone.cr2", true, 0, 0, "No such file or directory (os error 2)"},
      {"RAW without an embedded JPEG", junk_raw, false, 0, 0, kRawRenderFailedText},
      {"RAW without an embedded JPEG, full screen", junk_raw, true, 0, 0, kRawRenderFailedText},
      {"image that does not exist", dir_ / "gone.png", false, 0, 0, "No such file or directory (os error 2)"},
      {"unknown extension", dir_ / "clip.m4v", false, 0, 0, ""},
      {"NUL in the path", photo_ + std::string(1, '\0') + "x.jpg", false, 0, 0, "path contains a NUL byte"},
  };
  for (const Case& c : cases) {
    Outcome<std::string> answer = get_image_preview(c.path, c.high_res);
    if (c.width == 0) {
      ASSERT_FALSE(answer) << c.what;
      // An empty error text in a row asks for a failure without pinning its wording.
      if (!c.error.empty()) {
        EXPECT_EQ(answer.error(), c.error) << c.what;
      }
      continue;
    }
    ASSERT_TRUE(answer) << c.what << ": " << answer.error();
    testing::DecodedJpeg decoded(jpeg_of(*answer));
    ASSERT_TRUE(decoded.ok()) << c.what;
    // The longer side fills the box and the other follows: 4000×3000 in the 300 box gives 300 ×
    // 3000 / 4000 = 225.
    EXPECT_EQ(decoded.width(), c.width) << c.what;
    EXPECT_EQ(decoded.height(), c.height) << c.what;
  }
}

TEST_F(PreviewCommand, RawThumbnailIsTheSmallestEmbeddedJpegUnchanged) {
  Outcome<std::string> answer = get_image_preview(raw_, false);
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(jpeg_of(*answer), thumb_jpeg_);
  // jpeg_of stops at the first padding sign, so the whole URL is compared as well.
  EXPECT_EQ(*answer, jpeg_data_url(thumb_jpeg_));
}

TEST_F(PreviewCommand, ConcurrentPreviewsEachGetTheirOwnAnswer) {
  const std::string wide = dir_ / "wide.png";
  testing::vips_write(testing::quadrants(100, 50), wide);
  const std::string square = dir_ / "square.bmp";
  testing::write_bytes(square, testing::bmp24(testing::quadrants(300, 300)));
  struct Job {
    std::string path;
    bool high_res;
    int width, height;
  } jobs[] = {{photo_, false, 300, 225}, {wide, false, 300, 150}, {square, false, 300, 300},
              {raw_, true, 1200, 900},   {photo_, true, 1200, 900}, {wide, true, 1200, 600}};
  std::vector<std::thread> threads;
  // Twelve slots exist before any thread starts, so the vector does not move while they run and
  // each thread writes just its own element; index 7 runs job 1. A slot still holding "not run"
  // fails the check below.
  std::vector<Outcome<std::string>> answers(std::size(jobs) * 2, Error{"not run"});
  for (size_t i = 0; i < answers.size(); ++i)
    threads.emplace_back([&, i] {
      const Job& job = jobs[i % std::size(jobs)];
      answers[i] = get_image_preview(job.path, job.high_res);
    });
  // Joining first makes the answers readable without a lock.
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < answers.size(); ++i) {
    const Job& job = jobs[i % std::size(jobs)];
    ASSERT_TRUE(answers[i]) << job.path << ": " << answers[i].error();
    testing::DecodedJpeg decoded(jpeg_of(*answers[i]));
    EXPECT_EQ(decoded.width(), job.width) << job.path;
    EXPECT_EQ(decoded.height(), job.height) << job.path;
  }
}

TEST(Preview, TrimVideoAlwaysRefuses) {
  testing::TempDir dir;
  const std::string clip = dir.write("clip.mp4", "not a video");
  // An existing file, a missing one and an empty path get the same refusal, so the path plays no
  // part in it.
  for (const std::string& path : {clip, dir / "missing.mov", std::string()}) {
    Status s = trim_video(path, 1.0, 2.0);
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error(), "Video trimming is restricted on iOS.");
  }
  EXPECT_EQ(testing::read_file(clip), "not a video");
}

}  // namespace
}  // namespace quell::sorter
