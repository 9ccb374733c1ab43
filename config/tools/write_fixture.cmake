# Writes a small web build with awkward file names for the generator's test.
#   cmake -DDIR=<folder> -P write_fixture.cmake
file(REMOVE_RECURSE "${DIR}")
file(WRITE "${DIR}/index.html" "<!doctype html><html><body><div id=\"root\"></div></body></html>\n")
file(WRITE "${DIR}/assets/index-a1.js" "export const quote = \"\\\\\" + '\\n';\n")
file(WRITE "${DIR}/assets/empty.css" "")
file(WRITE "${DIR}/deep/er/odd \"name\" \\ é?.txt" "named oddly\n")
string(REPEAT "0123456789abcdef" 8192 large)
file(WRITE "${DIR}/assets/large.txt" "${large}")
