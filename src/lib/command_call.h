#pragma once
// What a command handler works with: the call's arguments, the injected
// application handle, and the resolver that answers it once.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "common/json.h"
#include "common/outcome.h"
#include "common/reader_text.h"
#include "shell/command_request.h"

namespace quell::lib {

class CommandCall {
 public:
  CommandCall(std::string_view name, shell::CommandRequest request);

  std::string_view name() const { return name_; }
  const shell::AppHandle& app() const { return request_.app; }
  // Serve mode: the page that sent the call (empty in a window).
  const std::string& page() const { return request_.page; }

  // Argument readers. Each returns true with `out` set, or false after
  // recording the rejection text; after the first failure every later read
  // fails too, so a handler can chain them and report the first failure.
  bool string(std::string_view key, std::string& out);
  bool boolean(std::string_view key, bool& out);
  bool number(std::string_view key, double& out);
  bool port(std::string_view key, uint16_t& out);
  bool string_list(std::string_view key, std::vector<std::string>& out);
  bool i32_list(std::string_view key, std::vector<int32_t>& out);
  bool optional_boolean(std::string_view key, std::optional<bool>& out);
  // A value read by `reader`, which gives the value or its reader text; a
  // record reader also gets the objects that named a key twice.
  template <class T, class Reader>
  bool custom(std::string_view key, T& out, Reader&& reader) {
    const json* v = lookup(key);
    if (!v) return false;
    auto read = [&] {
      if constexpr (std::is_invocable_v<Reader, const json&, const RepeatedKeys&>)
        return reader(*v, request_.repeated_keys);
      else
        return reader(*v);
    }();
    if (!read) return fail(key, read.error());
    out = std::move(*read);
    return true;
  }

  // Answers the call with the argument rejection recorded by a reader.
  void reject_args();

  // Answers with a value, an error text, or an outcome of either.
  void resolve(const Json& value);
  void reject(const std::string& error_text);
  template <class T>
  void answer(const Outcome<T>& outcome) {
    if (outcome) resolve(Json(*outcome));
    else reject(outcome.error());
  }
  void answer(const Status& status) {
    if (status) resolve(nullptr);
    else reject(status.error());
  }

 private:
  const json* lookup(std::string_view key);
  bool fail(std::string_view key, const std::string& reader_text);

  std::string_view name_;
  shell::CommandRequest request_;
  std::string rejection_;
  bool failed_ = false;
  bool answered_ = false;
};

// Reader texts, shared with the record readers of the areas.
namespace reader_text {
using quell::reader_text::describe;
using quell::reader_text::invalid_type;
using quell::reader_text::invalid_value;
}  // namespace reader_text

}  // namespace quell::lib
