#pragma once
// The parsers of LIST lines in the UNIX and DOS layouts, with their coarse
// modification times: pure functions over the text a server sends.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"

namespace quell::upload {

// One remote directory entry; `modified` is a coarse time for sorting only.
struct FileEntry {
  std::string name;
  bool is_dir = false;
  uint64_t size = 0;
  uint64_t modified = 0;
};

// {name, is_dir, size, modified}, in that key order.
Json file_entry_json(const FileEntry& entry);

// A LIST line's name and folder flag, without size and time.
struct ListedName {
  std::string name;
  bool is_dir = false;
};

// The line rules: a line that starts with an ASCII digit and has 4 or more
// fields is DOS, else a line of 9 or more fields is UNIX; every other line,
// and the names "." and "..", give nothing.
std::optional<ListedName> parse_list_line(std::string_view line);

// The entries of the lines that parse, in line order; `now` (UNIX seconds)
// gives the year of UNIX lines that show a time of day.
std::vector<FileEntry> parse_list_lines(const std::vector<std::string>& lines, uint64_t now);

// Coarse milliseconds of a UNIX line's month, day and year-or-time fields.
uint64_t unix_list_time_ms(std::string_view month, std::string_view day, std::string_view year_or_time, uint64_t now);

// Coarse milliseconds of a DOS line's date (MM-DD-YY) and time fields. A
// year of three or more digits is taken as written.
uint64_t dos_list_time_ms(std::string_view date, std::string_view time);

// A LIST reply as text lines: split at line feeds, one CR before each
// removed, invalid UTF-8 replaced by U+FFFD, empty lines dropped.
std::vector<std::string> split_list_text(std::string_view bytes);

}  // namespace quell::upload
