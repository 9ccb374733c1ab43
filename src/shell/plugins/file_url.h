#pragma once
// The file-URL conversion: the address under which the page would load a
// local file through the asset scheme, "asset://localhost/" followed by
// the path encoded as a URI component. The native side serves no asset
// folders, so such an address loads nothing here; the media screens use
// the local video server instead whenever they can.
#include <string>

namespace quell::shell::plugins {

// The page script defining window.__QUELL_FILE_URL__(path, scheme?), which
// gives that address in the page (the scheme defaults to "asset").
std::string file_url_script();

}  // namespace quell::shell::plugins
