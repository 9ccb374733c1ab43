#pragma once
// The path service: the application's folders, named after its identifier.
#include <string>

#include "common/outcome.h"

namespace quell::shell {

inline constexpr const char* kAppIdentifier = "com.quell.stone";

class PathService {
 public:
  virtual ~PathService() = default;
  // $XDG_CONFIG_HOME/com.quell.stone (not created).
  virtual Outcome<std::string> app_config_dir() const;
  // $XDG_DATA_HOME/com.quell.stone (not created).
  virtual Outcome<std::string> app_data_dir() const;
  // $XDG_CACHE_HOME/com.quell.stone (not created).
  virtual Outcome<std::string> app_cache_dir() const;
  // The folder holding the shipped resources ("changelogs", …).
  virtual Outcome<std::string> resource_dir() const;
  virtual Outcome<std::string> home_dir() const;
  // $HOME/Documents.
  virtual Outcome<std::string> document_dir() const;
  virtual Outcome<std::string> download_dir() const;
  virtual Outcome<std::string> desktop_dir() const;
};

// Where the running executable lies; empty when it cannot be read.
std::string executable_dir();

}  // namespace quell::shell
