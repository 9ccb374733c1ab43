/*
 * Turns raw reply lines into one FtpReply and digs the data port out of passive replies.
 * assemble_reply pulls lines through a callback and so never touches a socket; passive_port hands
 * the text to one of two parsers, which return nothing rather than a guess when it does not fit.
 */
#include "upload/ftp_reply.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "upload/decimal.h"

namespace quell::upload {

namespace {

// The casts matter: isdigit is undefined for negative char values, which bytes above 127 can be.
bool starts_with_code(const std::string& line) {
  return line.size() >= 3 && std::isdigit(static_cast<unsigned char>(line[0])) &&
         std::isdigit(static_cast<unsigned char>(line[1])) && std::isdigit(static_cast<unsigned char>(line[2]));
}

// The port of "227 Entering Passive Mode (h1,h2,h3,h4,p1,p2)". The address
// is the server's choice and is not used.
std::optional<uint16_t> pasv_port(const std::string& text) {
  auto digit = [&](size_t i) { return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); };
  // Skips the reply code, whose digits would otherwise count as h1; min covers texts shorter than
  // that.
  size_t i = std::min<size_t>(3, text.size());
  while (i < text.size() && !digit(i)) ++i;
  uint64_t numbers[6];
  for (int k = 0; k < 6; ++k) {
    size_t j = i;
    while (digit(j)) ++j;
    auto n = read_decimal(std::string_view(text).substr(i, j - i));
    if (!n || *n > 255) return std::nullopt;
    numbers[k] = *n;
    // Requiring the comma also keeps the next start within the text, as substr demands.
    if (k < 5 && (j >= text.size() || text[j] != ',')) return std::nullopt;
    i = j + 1;
  }
  return static_cast<uint16_t>(numbers[4] * 256 + numbers[5]);
}

// The port of "229 Entering Extended Passive Mode (|||port|)".
std::optional<uint16_t> epsv_port(const std::string& text) {
  auto open = text.find('(');
  // Leaves room for three delimiters and one more character.
  if (open == std::string::npos || open + 5 > text.size()) return std::nullopt;
  char d = text[open + 1];
  if (text[open + 2] != d || text[open + 3] != d) return std::nullopt;
  auto end = text.find(d, open + 4);
  if (end == std::string::npos) return std::nullopt;
  auto n = read_decimal(std::string_view(text).substr(open + 4, end - open - 4));
  if (!n || *n == 0 || *n > 65535) return std::nullopt;
  return static_cast<uint16_t>(*n);
}

}  // namespace

Outcome<FtpReply> assemble_reply(const std::function<Outcome<std::string>()>& next_line,
                                 const std::function<std::string(std::string)>& mask) {
  auto first = next_line();
  if (!first) return Error{first.error()};
  if (!starts_with_code(*first)) return fail("the server sent a malformed reply: " + mask(*first));
  FtpReply reply{std::stoi(first->substr(0, 3)), *first};
  if (first->size() > 3 && (*first)[3] == '-') {
    // A multi-line reply ends at the line that starts with its code and a
    // space (or the bare code).
    std::string code = first->substr(0, 3);
    for (;;) {
      auto line = next_line();
      if (!line) return Error{line.error()};
      reply.text += "\n" + *line;
      // Bounds memory against a server that never ends its reply.
      if (reply.text.size() > kMaxReply) return fail("the server sent a reply that is too long");
      // After "230-Hi", the line "230 Done" ends the reply; "230-More" and "331 x" do not.
      if (line->compare(0, 3, code) == 0 && (line->size() == 3 || (*line)[3] == ' ')) break;
    }
  }
  return reply;
}

std::optional<uint16_t> passive_port(const std::string& reply_text, bool extended) {
  return extended ? epsv_port(reply_text) : pasv_port(reply_text);
}

}  // namespace quell::upload
