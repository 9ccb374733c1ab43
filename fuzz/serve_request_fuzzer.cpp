// Serve-mode admission over any target, Host, Origin and Cookie: the input
// is split at NUL bytes into those four fields.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "shell/serve/serve_gate.h"

// Cuts the input into request fields, asks one gate about the same request twice, then runs the
// target, query and cookie readers on the raw fields. The second check meets whatever the first
// one left in the gate.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quell::shell::serve;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> fields;
  // Stops at four fields, so text after a fourth NUL is dropped.
  for (size_t start = 0; fields.size() < 4;) {
    size_t nul = text.find('\0', start);
    fields.push_back(text.substr(start, nul == std::string_view::npos ? std::string_view::npos : nul - start));
    if (nul == std::string_view::npos) break;
    start = nul + 1;
  }
  // Pads a short input with empty views; below, an empty Origin or Cookie becomes an absent one.
  fields.resize(4);
  ServeGate gate(4100, "0123456789abcdef0123456789abcdef", "feedfacefeedfacefeedfacefeedface");
  ServeGate::Request request{fields[0], fields[1], fields[2].empty() ? std::nullopt : std::optional(fields[2]),
                             fields[3].empty() ? std::nullopt : std::optional(fields[3])};
  (void)gate.check(request);
  (void)gate.check(request);
  (void)target_path(fields[0]);
  (void)query_value(fields[0], "token");
  (void)cookie_value(fields[3], ServeGate::kCookieName);
  return 0;
}
