// Media import, sorting and folder commands.
#include "lib/handlers.h"
#include "lib/injected.h"
#include "sorter/asset_item.h"
#include "sorter/drives.h"
#include "sorter/folder_generation.h"
#include "sorter/local_listing.h"
#include "sorter/media_import.h"
#include "sorter/media_scan.h"
#include "sorter/stack_commit.h"

namespace quell::lib {

// The pattern of the handlers here: read the arguments by their JSON names, end with reject_args
// when a reader returns false, otherwise hand the values to the sorter and answer with what it
// returns.
void handle_check_directory_has_files(CommandCall& call) {
  std::string path;
  if (!call.string("path", path)) return call.reject_args();
  call.resolve(sorter::check_directory_has_files(path));
}

void handle_list_directory(CommandCall& call) {
  std::string path;
  if (!call.string("path", path)) return call.reject_args();
  call.resolve(sorter::list_directory(path));
}

void handle_get_connected_drives(CommandCall& call) { call.resolve(sorter::get_connected_drives()); }

void handle_get_local_drives(CommandCall& call) { call.resolve(sorter::get_local_drives()); }

void handle_cancel_import(CommandCall& call) {
  // The reply is null whether or not an import was running, so the caller learns nothing about the
  // effect from it.
  sorter::cancel_import();
  call.resolve(nullptr);
}

void handle_delete_asset(CommandCall& call) {
  sorter::AssetItem stack;
  // The reader function passed in turns the JSON value into an AssetItem; when it cannot, the call
  // ends before anything is deleted.
  if (!call.custom("stack", stack, sorter::read_asset_item)) return call.reject_args();
  call.answer(sorter::delete_asset(stack));
}

void handle_generate_folders(CommandCall& call) {
  std::string output_dir;
  // Declared without values: they are read only after all the readers in the condition have
  // returned true.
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
  // Takes the whole application object, where generate_folders gets only its paths.
  call.answer(sorter::copy_media(*call.app(), sources, destination));
}

void handle_scan_directory(CommandCall& call) {
  std::string folder;
  if (!call.string("folderPath", folder)) return call.reject_args();
  auto stacks = sorter::scan_media_folder(folder);
  // The error must be handled before the dereference below, since a failed scan holds no stacks.
  if (!stacks) return call.reject(stacks.error());
  call.resolve(sorter::write_asset_items(*stacks));
}

void handle_commit_sorted_stacks(CommandCall& call) {
  std::vector<sorter::AssetItem> stacks;
  std::string output_folder;
  // Uses the list reader, read_asset_items, because the argument is an array of stacks; the
  // single-stack commands use read_asset_item.
  if (!call.custom("stacks", stacks, sorter::read_asset_items) || !call.string("outputFolder", output_folder))
    return call.reject_args();
  call.answer(sorter::commit_sorted_stacks(stacks, output_folder));
}

void handle_rename_asset(CommandCall& call) {
  sorter::AssetItem stack;
  std::vector<std::string> new_names;
  if (!call.custom("stack", stack, sorter::read_asset_item) || !call.string_list("newNames", new_names))
    return call.reject_args();
  // The number of new names is not compared with the stack here; both go on as they were read.
  call.answer(sorter::rename_asset(stack, new_names));
}

void handle_eject_drive(CommandCall& call) {
  std::string drive;
  if (!call.string("drivePath", drive)) return call.reject_args();
  call.answer(sorter::eject_drive(drive));
}

}  // namespace quell::lib
