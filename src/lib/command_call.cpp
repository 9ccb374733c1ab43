/*
 * Turns the JSON arguments of one command into typed C++ values and passes its answer to the
 * resolver. A reader finds its key, checks the JSON kind and hands a mismatch to fail, which keeps
 * the first rejection text for reject_args. The two ways to answer share one flag, so whichever
 * runs first wins and later ones do nothing.
 */
#include "lib/command_call.h"

#include <limits>

namespace quell::lib {

using namespace reader_text;

CommandCall::CommandCall(std::string_view name, shell::CommandRequest request)
    : name_(name), request_(std::move(request)) {}

// The result points into request_, so it is valid only while this call lives and has not been
// moved from. Arguments that are not an object, such as [], get the same missing-key text as an
// object without the key.
const json* CommandCall::lookup(std::string_view key) {
  if (failed_) return nullptr;
  if (!request_.args) {
    fail(key, "command " + std::string(name_) + " expected a value for key " + std::string(key) +
                  " but the IPC call used a bytes payload");
    return nullptr;
  }
  const json& args = *request_.args;
  if (args.is_object()) {
    auto it = args.find(std::string(key));
    if (it != args.end()) return &*it;
  }
  fail(key, "command " + std::string(name_) + " missing required key " + std::string(key));
  return nullptr;
}

bool CommandCall::fail(std::string_view key, const std::string& reader_text) {
  if (!failed_) {
    failed_ = true;
    rejection_ = "invalid args `" + std::string(key) + "` for command `" + std::string(name_) + "`: " + reader_text;
  }
  return false;
}

bool CommandCall::string(std::string_view key, std::string& out) {
  const json* v = lookup(key);
  if (!v) return false;
  if (!v->is_string()) return fail(key, invalid_type(*v, "a string"));
  out = v->get<std::string>();
  return true;
}

bool CommandCall::boolean(std::string_view key, bool& out) {
  const json* v = lookup(key);
  if (!v) return false;
  if (!v->is_boolean()) return fail(key, invalid_type(*v, "a boolean"));
  out = v->get<bool>();
  return true;
}

// Integers pass as well as fractions: 5 is stored as 5.0.
bool CommandCall::number(std::string_view key, double& out) {
  const json* v = lookup(key);
  if (!v) return false;
  if (!v->is_number()) return fail(key, invalid_type(*v, "f64"));
  out = v->get<double>();
  return true;
}

bool CommandCall::port(std::string_view key, uint16_t& out) {
  const json* v = lookup(key);
  if (!v) return false;
  if (v->is_number_unsigned()) {
    if (v->get<uint64_t>() > 65535) return fail(key, invalid_value(*v, "u16"));
    out = static_cast<uint16_t>(v->get<uint64_t>());
    return true;
  }
  // This test is also true for unsigned numbers, but those returned above, so n is a negative or
  // signed-stored value here. 21.0 is stored as floating point, matches neither branch and is
  // refused by type, not by range.
  if (v->is_number_integer()) {
    int64_t n = v->get<int64_t>();
    if (n < 0 || n > 65535) return fail(key, invalid_value(*v, "u16"));
    out = static_cast<uint16_t>(n);
    return true;
  }
  return fail(key, invalid_type(*v, "u16"));
}

bool CommandCall::string_list(std::string_view key, std::vector<std::string>& out) {
  const json* v = lookup(key);
  if (!v) return false;
  if (!v->is_array()) return fail(key, invalid_type(*v, "a sequence"));
  // Items are collected aside so that a bad element leaves out untouched: ["a",7] fails at 7
  // without storing "a".
  std::vector<std::string> items;
  for (const auto& e : *v) {
    if (!e.is_string()) return fail(key, invalid_type(e, "a string"));
    items.push_back(e.get<std::string>());
  }
  out = std::move(items);
  return true;
}

bool CommandCall::i32_list(std::string_view key, std::vector<int32_t>& out) {
  const json* v = lookup(key);
  if (!v) return false;
  if (!v->is_array()) return fail(key, invalid_type(*v, "a sequence"));
  std::vector<int32_t> items;
  for (const auto& e : *v) {
    if (e.is_number_unsigned()) {
      // Compared as unsigned before narrowing: 3000000000 exceeds 2147483647 and is refused, where
      // a bare cast would change its value.
      if (e.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        return fail(key, invalid_value(e, "i32"));
      items.push_back(static_cast<int32_t>(e.get<uint64_t>()));
    } else if (e.is_number_integer()) {
      int64_t n = e.get<int64_t>();
      if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
        return fail(key, invalid_value(e, "i32"));
      items.push_back(static_cast<int32_t>(n));
    } else {
      return fail(key, invalid_type(e, "i32"));
    }
  }
  out = std::move(items);
  return true;
}

bool CommandCall::optional_boolean(std::string_view key, std::optional<bool>& out) {
  if (failed_) return false;
  // Searched here and not through lookup, which would record a rejection for an absent key.
  if (request_.args && request_.args->is_object()) {
    auto it = request_.args->find(std::string(key));
    if (it == request_.args->end() || it->is_null()) {
      out.reset();
      return true;
    }
    if (!it->is_boolean()) return fail(key, invalid_type(*it, "a boolean"));
    out = it->get<bool>();
    return true;
  }
  // Without JSON arguments lookup records the bytes-payload rejection and returns null, so this
  // yields false.
  if (!request_.args) return lookup(key) != nullptr;
  // Arguments that are JSON but not an object count as an absent key.
  out.reset();
  return true;
}

// Call this only after a reader returned false; until then rejection_ is empty.
void CommandCall::reject_args() { reject(rejection_); }

void CommandCall::resolve(const Json& value) {
  if (answered_) return;
  answered_ = true;
  request_.resolver->resolve(encode_lossy(value));
}

void CommandCall::reject(const std::string& error_text) {
  if (answered_) return;
  answered_ = true;
  // Wrapped as a Json string so that errors go through the same encoding as values.
  request_.resolver->reject(encode_lossy(Json(error_text)));
}

}  // namespace quell::lib
