#include "lib/plugins.h"

#include <string>

namespace quell::lib {
namespace {

// A registered plug-in whose commands are not built yet: each answers
// "Command plugin:<id>|<command> is not built yet".
class PendingPlugin : public shell::Plugin {
 public:
  explicit PendingPlugin(std::string id) : id_(std::move(id)) {}
  std::string_view id() const override { return id_; }
  void handle(std::string_view command, shell::CommandRequest&& request) override {
    request.resolver->reject(
        encode_lossy(Json("Command plugin:" + id_ + "|" + std::string(command) + " is not built yet")));
  }

 private:
  std::string id_;
};

}  // namespace

std::vector<std::unique_ptr<shell::Plugin>> make_plugins() {
  std::vector<std::unique_ptr<shell::Plugin>> plugins;
  for (const char* id : {"auth-session", "os", "shell", "dialog", "opener", "store", "fs", "notification"})
    plugins.push_back(std::make_unique<PendingPlugin>(id));
  return plugins;
}

}  // namespace quell::lib
