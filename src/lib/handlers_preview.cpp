// Image previews and video trimming.
#include "lib/handlers.h"
#include "lib/injected.h"
#include "sorter/preview.h"

namespace quell::lib {

void handle_get_image_preview(CommandCall& call) {
  std::string path;
  // Has no value until its reader succeeds, so it must not be used before the check below.
  bool high_res;
  if (!call.string("path", path) || !call.boolean("highRes", high_res)) return call.reject_args();
  call.answer(sorter::get_image_preview(path, high_res));
}

void handle_trim_video(CommandCall& call) {
  std::string input;
  // Both times are passed on as read; this handler does not check that the start lies before the
  // end.
  double start, end;
  if (!call.string("inputPath", input) || !call.number("startTime", start) || !call.number("endTime", end))
    return call.reject_args();
  call.answer(sorter::trim_video(input, start, end));
}

}  // namespace quell::lib
