/*
 * Matches answers to requests with two maps under one mutex: the open sockets by page and the
 * pending callbacks by request id. ask adds a callback; receive or close takes it out and calls it
 * after releasing the lock.
 */
#include "shell/serve/page_requests.h"

#include <vector>

#include "shell/page_bridge.h"

namespace quell::shell::serve {

void PageRequests::open(const std::string& page, Send send) {
  std::lock_guard lock(mu_);
  // Opening a page again replaces its sender; its pending requests stay.
  sockets_[page] = std::move(send);
}

void PageRequests::close(const std::string& page) {
  std::vector<Done> dismissed;
  {
    std::lock_guard lock(mu_);
    sockets_.erase(page);
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (it->second.page == page) {
        dismissed.push_back(std::move(it->second.done));
        it = pending_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Outside the lock: an answer may ask again.
  for (auto& done : dismissed) done(std::nullopt);
}

bool PageRequests::receive(const std::string& page, std::string_view frame) {
  auto parsed = parse_json(frame);
  if (!parsed || !parsed->is_object()) return false;
  auto id = parsed->find("answer");
  if (id == parsed->end() || !id->is_string()) return false;
  Done done;
  {
    std::lock_guard lock(mu_);
    auto it = pending_.find(id->get<std::string>());
    // Another page's request stays pending: only its own page answers it.
    if (it == pending_.end() || it->second.page != page) return false;
    done = std::move(it->second.done);
    pending_.erase(it);
  }
  auto value = parsed->find("value");
  // An answer without "value" counts as JSON null, while a dismissal passes nullopt.
  done(value == parsed->end() ? json(nullptr) : *value);
  return true;
}

void PageRequests::ask(std::string_view page, Json request, Done done) {
  Send send;
  std::string id = random_hex(16);
  {
    std::lock_guard lock(mu_);
    auto socket = page.empty() ? sockets_.end() : sockets_.find(page);
    if (socket != sockets_.end()) {
      send = socket->second;
      // Stored before the request is sent, so that even an immediate answer finds it.
      pending_[id] = Pending{std::string(page), std::move(done)};
    }
  }
  // `done` was not moved if no socket was found, so it can still be called here.
  if (!send) return done(std::nullopt);
  request["id"] = id;
  send(encode_lossy(Json{{"request", std::move(request)}}));
}

size_t PageRequests::pending() const {
  std::lock_guard lock(mu_);
  return pending_.size();
}

}  // namespace quell::shell::serve
