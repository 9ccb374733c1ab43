// One event as the calendar service answers it, through the record reader
// that every calendar command uses, in the firm's zone.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <date/tz.h>

#include "calendar_availability/event_summary.h"
#include "common/json_reading.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const date::time_zone* zone = date::locate_zone("America/Chicago");
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto event = quell::parse_json_located(text);
  if (!event) return 0;
  (void)quell::calendar::summarize_event(*event, zone);
  if (event->is_object()) {
    const std::string description = quell::calendar::text_member(*event, "description");
    const std::string summary = quell::calendar::text_member(*event, "summary");
    (void)quell::calendar::service_tags(description, summary);
    (void)quell::calendar::is_availability_title(summary);
  }
  return 0;
}
