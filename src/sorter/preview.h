#pragma once
// The commands behind the web interface's still-image previews
// (get_image_preview) and video trimming (trim_video), which this platform
// refuses.
#include <string>
#include <string_view>

#include "common/outcome.h"

namespace quell::sorter {

inline constexpr const char* kVideoPreviewRefusedText = "FFmpeg sidecar is not supported on mobile.";
inline constexpr const char* kTrimVideoRefusedText = "Video trimming is restricted on iOS.";

enum class PreviewKind { kVideo, kRaw, kImage };

// By the lower-cased extension of the path's final component: mp4, mov,
// avi, mkv, webm are videos; arw, cr2, cr3, nef, dng RAW; all else images.
PreviewKind preview_kind(std::string_view path);

// The preview as a JPEG data URL, done on the calling thread: the embedded
// JPEG of a RAW thumbnail unchanged, a rendered JPEG in every other case
// (the 1200-pixel box when `high_res`, else 300).
Outcome<std::string> image_preview(const std::string& path, bool high_res);

// get_image_preview: videos are refused at once; everything else runs as
// one job on the blocking pool, whose failure reads "Thread error: " and
// the reason.
Outcome<std::string> get_image_preview(const std::string& path, bool high_res);

// trim_video: always refused, touching no file.
Status trim_video(const std::string& input_path, double start_time, double end_time);

}  // namespace quell::sorter
