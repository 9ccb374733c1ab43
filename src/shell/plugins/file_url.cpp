/*
 * Supplies a page script that escapes the whole path, slashes included: "/a b" ends up as
 * "%2Fa%20b".
 */
#include "shell/plugins/file_url.h"

namespace quell::shell::plugins {

std::string file_url_script() {
  return "Object.defineProperty(window, '__QUELL_FILE_URL__', {value: function (path, scheme) {\n"
         "  return (scheme || 'asset') + '://localhost/' + encodeURIComponent(path);\n"
         "}, enumerable: false, configurable: false, writable: false});\n";
}

}  // namespace quell::shell::plugins
