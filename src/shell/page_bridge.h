#pragma once
// What the native side tells the page's bridge and how the two talk: the
// per-launch key, the start-up values delivered before any page script
// runs, the header names of a command call and the scripts that settle a
// call or deliver an event by callback identifier.
//
// A call travels as POST <ipc base><command name, URI-encoded> with the
// JSON arguments as its body and the headers below; the answer carries
// kAnswerHeader "ok" or "error" and the JSON of the result or error value.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <memory>
#include <vector>

#include "common/json.h"
#include "common/key_compare.h"
#include "shell/plugin.h"

namespace quell::shell {

inline constexpr std::string_view kCallbackHeader = "Quell-Callback";  // answer callback id
inline constexpr std::string_view kErrorHeader = "Quell-Error";        // failure callback id
inline constexpr std::string_view kKeyHeader = "Quell-Invoke-Key";     // the per-launch key
inline constexpr std::string_view kPageHeader = "Quell-Page";          // serve mode: the page's id
inline constexpr std::string_view kAnswerHeader = "Quell-Answer";      // "ok" or "error"

// The page function that runs a callback by identifier.
inline constexpr std::string_view kCallbackFunction = "window.__QUELL__.callback";

// Hex of `bytes` bytes from the system's cryptographic source. Stops the
// program when there is none: a guessable key or token would admit anyone.
std::string random_hex(size_t bytes);

// A fresh per-launch key (hex of 16 random bytes).
std::string make_launch_key();


// The deployment values the page needs (addresses, no secrets), from the
// deployment file.
Json page_deployment();

struct PageStart {
  std::string transport;    // "window" or "serve"
  std::string key;          // the per-launch key
  std::string page;         // serve mode: this page's id; empty in a window
  std::string ipc_base;     // "ipc://localhost/" or "/ipc/"
  std::string events_path;  // serve mode: the WebSocket path; empty in a window
  Json deployment = Json::object();
};

// The script that hands `start` to the page's bridge as the (deletable)
// global window.__QUELL_INIT__. Values are embedded as JSON only.
std::string page_start_script(const PageStart& start);

// The start script followed by each plug-in's page script in registration
// order: what every page runs before its own scripts.
std::string page_scripts(const PageStart& start, const std::vector<std::unique_ptr<Plugin>>& plugins);

// The script that settles a call sent over the script-message channel:
// calls callback `id` with the decoded `json_text`.
std::string callback_script(uint32_t id, std::string_view json_text);

}  // namespace quell::shell
