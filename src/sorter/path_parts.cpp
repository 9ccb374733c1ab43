/*
 * Splits path text into typed components and answers questions about names, parents and extensions
 * from them, without touching the disk. components() does the parsing. It returns byte spans
 * instead of strings, so callers cut their answers out of the original text and keep its spelling.
 * file_name looks at the last span, parent_path cuts after the one before it, and file_stem and
 * extension split what file_name returns.
 */
#include "sorter/path_parts.h"

#include <vector>

namespace quell::sorter {
namespace {

enum class Kind { kRoot, kCurrent, kParent, kName };

// `end` is one past the last byte, so the length is end - begin.
struct Component {
  Kind kind;
  size_t begin, end;  // byte span in the path text
};

// Components as the media commands see them: repeated "/" collapse, "."
// vanishes unless it starts a relative path.
std::vector<Component> components(std::string_view path) {
  std::vector<Component> out;
  size_t i = 0;
  if (!path.empty() && path[0] == '/') {
    // The root has a span of its own, which is why the parent of "/a.jpg" comes out as "/" and not
    // as "".
    out.push_back({Kind::kRoot, 0, 1});
    i = 1;
  }
  bool first = true;
  // `<=` allows i to equal the size after a trailing "/": the part is then empty, nothing is added
  // and the loop breaks.
  while (i <= path.size()) {
    size_t slash = path.find('/', i);
    size_t end = slash == std::string_view::npos ? path.size() : slash;
    std::string_view part = path.substr(i, end - i);
    if (part == ".") {
      // "./a.jpg" keeps its dot, so its parent is "."; in "/./a" and "a/./b" the dot is dropped.
      if (first && out.empty()) out.push_back({Kind::kCurrent, i, end});
    } else if (part == "..") {
      // Kept as a component, since "a/.." can be resolved only by knowing whether a is a link.
      out.push_back({Kind::kParent, i, end});
    } else if (!part.empty()) {
      out.push_back({Kind::kName, i, end});
    }
    first = false;
    if (slash == std::string_view::npos) break;
    i = slash + 1;
  }
  return out;
}

// (stem, extension) of a final name.
std::pair<std::string, std::optional<std::string>> split_at_dot(const std::string& name) {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {name, std::nullopt};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

}  // namespace

std::optional<std::string> file_name(std::string_view path) {
  auto parts = components(path);
  if (parts.empty() || parts.back().kind != Kind::kName) return std::nullopt;
  return std::string(path.substr(parts.back().begin, parts.back().end - parts.back().begin));
}

std::optional<std::string> parent_path(std::string_view path) {
  auto parts = components(path);
  if (parts.empty() || parts.back().kind == Kind::kRoot) return std::nullopt;
  // A single relative component has no span before it to cut after; its parent is the empty path.
  if (parts.size() == 1) return std::string();
  // For "/shoot/./b.jpg" the span before the last is "shoot", so the cut gives "/shoot" and the
  // dot goes with the rest.
  return std::string(path.substr(0, parts[parts.size() - 2].end));
}

std::optional<std::string> file_stem(std::string_view path) {
  auto name = file_name(path);
  if (!name) return std::nullopt;
  return split_at_dot(*name).first;
}

std::optional<std::string> extension(std::string_view path) {
  auto name = file_name(path);
  if (!name) return std::nullopt;
  return split_at_dot(*name).second;
}

std::string join_path(std::string_view base, std::string_view part) {
  if (!part.empty() && part[0] == '/') return std::string(part);
  std::string out(base);
  // An empty base gets no "/", which would turn a relative part into an absolute path. An empty
  // part still leaves the separator: "/out" gives "/out/".
  if (!out.empty() && out.back() != '/') out += '/';
  out += part;
  return out;
}

bool is_plain_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

std::string lexical_form(std::string_view path) {
  std::string out;
  for (const auto& c : components(path)) {
    if (c.kind == Kind::kRoot) {
      out.assign(1, '/');
      continue;
    }
    // After the root, `out` already ends in "/", so no second one is added.
    if (!out.empty() && out.back() != '/') out += '/';
    out += path.substr(c.begin, c.end - c.begin);
  }
  return out;
}

}  // namespace quell::sorter
