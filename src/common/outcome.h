/*
 * Carries either a result or an error message through a return value. A function returns its value
 * or `fail(text)`, both of which convert implicitly, and the caller tests the outcome before it
 * touches value() or error().
 */
#pragma once
// A command's value or its error text for people. Errors cross module lines
// as values, never as exceptions.
#include <string>
#include <utility>
#include <variant>

namespace quell {

struct Error {
  std::string text;
};

inline Error fail(std::string text) { return Error{std::move(text)}; }

template <class T>
class Outcome {
 public:
  // Choosing the alternative by position keeps index 0 meaning "value" whatever T converts to.
  Outcome(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Outcome(Error error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  // On a failed outcome std::get throws std::bad_variant_access; error() does the same on a
  // successful one.
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const std::string& error() const { return std::get<1>(v_).text; }

 private:
  std::variant<T, Error> v_;
};

template <>
class Outcome<void> {
 public:
  Outcome() = default;
  Outcome(Error error) : error_(std::move(error.text)), failed_(true) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { return error_; }

 private:
  std::string error_;
  // Kept apart from the text, so a failure with an empty message still counts as one.
  bool failed_ = false;
};

using Status = Outcome<void>;

}  // namespace quell
