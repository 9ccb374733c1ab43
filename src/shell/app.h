#pragma once
// The application handle the bridge hands to commands: path service, event
// emission, managed state and the opener. Cloneable (shared), kept by tasks.
#include <functional>
#include <memory>
#include <string>

#include "common/json.h"
#include "common/outcome.h"
#include "shell/events.h"
#include "shell/page_asker.h"
#include "shell/paths.h"
#include "shell/state_registry.h"

namespace quell::shell {

class App {
 public:
  explicit App(std::unique_ptr<PathService> paths = std::make_unique<PathService>());

  const PathService& paths() const { return *paths_; }
  StateRegistry& state() { return state_; }
  EventHub& events() { return events_; }

  // Serialises `payload` and delivers the event to every listener of `event`.
  Status emit(std::string_view event, const Json& payload) { return events_.emit(event, payload); }

  // Opens a URL or path with the desktop's default handler; set by the
  // shell (the opener plug-in). Without one it fails.
  Status open_url(const std::string& url) const;
  void set_opener(std::function<Status(const std::string&)> opener) { opener_ = std::move(opener); }

  // The origin the page is served from ("app://localhost", or the serve
  // address's origin); the video server admits exactly this origin.
  const std::string& page_origin() const { return page_origin_; }
  void set_page_origin(std::string origin) { page_origin_ = std::move(origin); }

  // Serve mode: the pages that answer what needs a person; null in a window.
  PageAsker* page_asker() const { return page_asker_.get(); }
  void set_page_asker(std::shared_ptr<PageAsker> asker) { page_asker_ = std::move(asker); }

 private:
  std::unique_ptr<PathService> paths_;
  StateRegistry state_;
  EventHub events_;
  std::function<Status(const std::string&)> opener_;
  std::string page_origin_ = "app://localhost";
  std::shared_ptr<PageAsker> page_asker_;
};

using AppHandle = std::shared_ptr<App>;

}  // namespace quell::shell
