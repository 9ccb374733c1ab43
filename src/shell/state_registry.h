#pragma once
// The managed-state registry: one value per type, behind its own lock.
#include <any>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace quell::shell {

class StateRegistry {
 public:
  // Stores `value` unless a value of type T is there already; returns
  // whether it was stored.
  template <class T>
  bool manage(std::shared_ptr<T> value) {
    std::lock_guard lock(mu_);
    return values_.emplace(std::type_index(typeid(T)), std::move(value)).second;
  }

  // The value of type T, or null when none is managed.
  template <class T>
  std::shared_ptr<T> try_get() const {
    std::lock_guard lock(mu_);
    auto it = values_.find(std::type_index(typeid(T)));
    if (it == values_.end()) return nullptr;
    return std::any_cast<std::shared_ptr<T>>(it->second);
  }

 private:
  mutable std::mutex mu_;
  std::unordered_map<std::type_index, std::any> values_;
};

}  // namespace quell::shell
