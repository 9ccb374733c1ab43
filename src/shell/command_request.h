#pragma once
// One command call as the shell hands it to the dispatcher.
#include <memory>
#include <optional>
#include <string>

#include "common/json.h"
#include "shell/app.h"

namespace quell::shell {

// Answers one call exactly once. Implementations deliver the answer to the
// page (from any thread) or record it (tests).
class Resolver {
 public:
  virtual ~Resolver() = default;
  // `json_text` is the encoded result.
  virtual void resolve(std::string json_text) = 0;
  // `json_text` is the encoded error value (a JSON string for the
  // application's commands).
  virtual void reject(std::string json_text) = 0;
};

struct CommandRequest {
  std::string name;
  // The arguments object; nullopt when the body was raw bytes.
  std::optional<json> args;
  // The objects of `args` whose text named a key twice.
  RepeatedKeys repeated_keys;
  AppHandle app;
  std::string window = "main";
  std::shared_ptr<Resolver> resolver;
  // Serve mode: the id of the page that sent the call; empty in a window.
  std::string page;
};

}  // namespace quell::shell
