#pragma once
// Path text rules of the media commands: the final component, parent, stem,
// extension and join as the web interface expects them. They differ from
// std::filesystem: "a/." names "a", "a/.." has no final component, a name
// that starts with its only "." has no extension, and joining an absolute
// part replaces the base.
#include <optional>
#include <string>
#include <string_view>

namespace quell::sorter {

// The last component when it is a name; none for "", "/", "." and a path
// ending in "..". Trailing "/" and "." components are ignored.
std::optional<std::string> file_name(std::string_view path);

// The path without its last component ("" for a single relative name);
// none for "" and a root.
std::optional<std::string> parent_path(std::string_view path);

// file_name without its last extension (".bashrc" stays whole).
std::optional<std::string> file_stem(std::string_view path);

// The text after the last "." of file_name; none when there is no dot or the
// only dot starts the name; "" for "name.".
std::optional<std::string> extension(std::string_view path);

// base + "/" + part; `part` alone when it is absolute or base is empty; no
// second "/" when base ends with one.
std::string join_path(std::string_view base, std::string_view part);

// True when `name` is one plain component: not empty, no "/", not "." or "..".
bool is_plain_name(std::string_view name);

// The path with repeated "/" and "." components removed, for comparing two
// paths made by join_path (no link or ".." is resolved).
std::string lexical_form(std::string_view path);

}  // namespace quell::sorter
