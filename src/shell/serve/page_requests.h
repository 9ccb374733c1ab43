#pragma once
// Serve mode's requests that a person answers in the page: each goes, with
// a random id, over the event socket of the page that made the call, and
// its answer is taken only from that socket and only once.
//
//   native → page   {"request": {"id": ID, "type": …, …}}
//   page → native   {"answer": ID, "value": …}
//
// A request for a page without an open socket is dismissed at once; the
// requests of a page are dismissed when its socket closes.
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "shell/page_asker.h"

namespace quell::shell::serve {

class PageRequests : public PageAsker {
 public:
  using Send = std::function<void(std::string frame)>;

  // The page's socket is open: `send` queues one text frame on it (any thread).
  void open(const std::string& page, Send send);
  // The page's socket closed: its pending requests are dismissed.
  void close(const std::string& page);
  // A text frame that page `page` sent over its own socket. True when it
  // answered one of that page's pending requests (which is then settled).
  bool receive(const std::string& page, std::string_view frame);

  void ask(std::string_view page, Json request, Done done) override;

  // Requests waiting for an answer (tests).
  size_t pending() const;

 private:
  struct Pending {
    std::string page;
    Done done;
  };
  mutable std::mutex mu_;
  std::map<std::string, Send, std::less<>> sockets_;
  std::map<std::string, Pending, std::less<>> pending_;
};

}  // namespace quell::shell::serve
