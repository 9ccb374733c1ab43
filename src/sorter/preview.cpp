/*
 * Sorts a path by its extension into video, RAW or image and turns the last two into a JPEG data
 * URL. get_image_preview refuses what needs no file access, then runs image_preview on the
 * blocking pool, which picks between the embedded JPEGs of a RAW file and the ordinary renderer.
 * Failures come back as Outcome errors.
 */
#include "sorter/preview.h"

#include <algorithm>
#include <cctype>

#include "common/nul_check.h"
#include "shell/runtime.h"
#include "sorter/image_render.h"
#include "sorter/path_parts.h"
#include "sorter/raw_preview.h"

namespace quell::sorter {

PreviewKind preview_kind(std::string_view path) {
  std::string ext = extension(path).value_or("");
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  for (std::string_view video : {"mp4", "mov", "avi", "mkv", "webm"})
    if (ext == video) return PreviewKind::kVideo;
  for (std::string_view raw : {"arw", "cr2", "cr3", "nef", "dng"})
    if (ext == raw) return PreviewKind::kRaw;
  return PreviewKind::kImage;
}

Outcome<std::string> image_preview(const std::string& path, bool high_res) {
  switch (preview_kind(path)) {
    case PreviewKind::kVideo:
      return fail(kVideoPreviewRefusedText);
    case PreviewKind::kRaw: {
      // A thumbnail is the camera's smallest JPEG as it is; a full-screen
      // view decodes the largest one into the box.
      Outcome<std::vector<std::uint8_t>> jpeg =
          high_res ? render_raw_preview(path, preview_box(true)) : extract_embedded_jpeg(path);
      if (!jpeg) return fail(jpeg.error());
      // A RAW file that opens but holds no usable JPEG comes back as success with no bytes, so
      // emptiness becomes an error here.
      if (jpeg->empty()) return fail(kRawRenderFailedText);
      return jpeg_data_url(*jpeg);
    }
    case PreviewKind::kImage:
      break;
  }
  return render_preview_jpeg(path, high_res);
}

Outcome<std::string> get_image_preview(const std::string& path, bool high_res) {
  if (preview_kind(path) == PreviewKind::kVideo) return fail(kVideoPreviewRefusedText);
  if (has_nul(path)) return fail(std::string(kNulInPathText));
  // The outer Outcome tells whether the job ran, the inner one is the preview's own answer.
  Outcome<Outcome<std::string>> job = shell::run_blocking([path, high_res] { return image_preview(path, high_res); });
  if (!job) return fail("Thread error: " + job.error());
  return std::move(*job);
}

Status trim_video(const std::string&, double, double) { return fail(kTrimVideoRefusedText); }

}  // namespace quell::sorter
