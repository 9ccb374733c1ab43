#pragma once
// The fake's primary calendar: seeded events kept in memory, the events
// list with its window, query and pages, weekly series expanded into
// instances, and the get, patch, insert and delete of one event.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/json.h"

namespace quell::fake_google {

struct Reply {
  int status = 200;
  std::string body;  // JSON text, or empty
};

class FakeCalendar {
 public:
  // `seed` is the "calendar" member of the seed file: {id, page_size, events}.
  explicit FakeCalendar(const json& seed);

  Reply calendar_resource() const;
  Reply list(const std::map<std::string, std::string>& query) const;
  Reply get(const std::string& id) const;
  Reply patch(const std::string& id, const std::string& body);
  Reply insert(const std::string& body);
  Reply remove(const std::string& id);
  // The events as stored (series as their master), or with `singleEvents`
  // "true" as the list would show them, in start order; for the tests.
  Reply stored(const std::map<std::string, std::string>& query) const;

 private:
  // Every event the list can show: plain events, and the instances of
  // each series between `from` and `to` (Unix seconds).
  std::vector<Json> expanded(int64_t from, int64_t to, bool single_events) const;
  std::optional<Json> find_event(const std::string& id) const;
  std::vector<Json> instances_of(const Json& master, int64_t from, int64_t to) const;

  std::optional<std::string> calendar_id_;
  size_t page_size_ = 250;
  std::vector<Json> events_;
  // Per series: instances deleted and instances changed one by one.
  std::map<std::string, std::set<std::string>> cancelled_;
  std::map<std::string, Json> overrides_;
  int next_id_ = 1;
};

// Google's error body for a status and message.
std::string error_body(int status, const std::string& message, const std::string& reason);

}  // namespace quell::fake_google
