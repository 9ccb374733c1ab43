// Media import, sorting and folder commands.
#include "lib/handlers.h"
#include "lib/injected.h"
#include "sorter/folder_generation.h"

namespace quell::lib {

void handle_check_directory_has_files(CommandCall& call) {
  std::string path;
  if (!call.string("path", path)) return call.reject_args();
  reject_not_built(call);
}

void handle_list_directory(CommandCall& call) {
  std::string path;
  if (!call.string("path", path)) return call.reject_args();
  reject_not_built(call);
}

void handle_get_connected_drives(CommandCall& call) { reject_not_built(call); }

void handle_get_local_drives(CommandCall& call) { reject_not_built(call); }

void handle_cancel_import(CommandCall& call) { reject_not_built(call); }

void handle_delete_asset(CommandCall& call) { reject_not_built(call); }

void handle_generate_folders(CommandCall& call) {
  std::string output_dir;
  bool include_extras, auto_aerials, auto_videos;
  if (!call.string("outputDir", output_dir) || !call.boolean("includeExtras", include_extras) ||
      !call.boolean("autoCreateAerials", auto_aerials) || !call.boolean("autoCreateVideos", auto_videos))
    return call.reject_args();
  call.answer(sorter::generate_folders(call.app()->paths(), output_dir, include_extras, auto_aerials, auto_videos));
}

void handle_copy_media(CommandCall& call) {
  std::vector<std::string> sources;
  std::string destination;
  if (!call.string_list("sources", sources) || !call.string("destination", destination)) return call.reject_args();
  reject_not_built(call);
}

void handle_scan_directory(CommandCall& call) {
  std::string folder;
  if (!call.string("folderPath", folder)) return call.reject_args();
  reject_not_built(call);
}

void handle_commit_sorted_stacks(CommandCall& call) { reject_not_built(call); }

void handle_rename_asset(CommandCall& call) { reject_not_built(call); }

void handle_eject_drive(CommandCall& call) {
  std::string drive;
  if (!call.string("drivePath", drive)) return call.reject_args();
  reject_not_built(call);
}

}  // namespace quell::lib
