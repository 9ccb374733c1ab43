// A stand-in for Google Calendar, Google's token endpoint, the census
// geocoder and the census data service, over TLS on 127.0.0.1, for the
// native tests and the browser tests in serve mode. See README.md.
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "common/json.h"
#include "tests/fake_google/fake_calendar.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using quell::json;
using quell::Json;
using quell::fake_google::FakeCalendar;

namespace {

// An empty string means the flag was not given. Only `cert` and `key` are required; port 0 lets
// the system choose a free port, which main reads back from the acceptor.
struct Options {
  uint16_t port = 0;
  std::string cert, key, seed, log, port_file, deployment_out, ca;
};

// Decodes "%" followed by two hex digits, and copies anything else through unchanged, so "%2Fa%zz"
// becomes "/a%zz". The hex check runs first because std::stoi would throw on text that is not a
// number.
std::string percent_decode(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(std::stoi(std::string(s.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Query pairs, percent-decoded; "+" stays "+" (the census request sends
// two of them literally).
std::map<std::string, std::string> parse_query(std::string_view query, bool plus_is_space) {
  // A pair without "=" gets an empty value, and a repeated key keeps its last value.
  std::map<std::string, std::string> out;
  while (!query.empty()) {
    auto amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    auto eq = pair.find('=');
    std::string key = percent_decode(pair.substr(0, eq));
    std::string value = eq == std::string_view::npos ? "" : std::string(pair.substr(eq + 1));
    // Plus signs must be replaced before percent-decoding, or an encoded plus would turn into a
    // space too: "a+b%2B" gives "a b+" in this order.
    if (plus_is_space) std::replace(value.begin(), value.end(), '+', ' ');
    out[key] = percent_decode(value);
    if (amp == std::string_view::npos) break;
    query.remove_prefix(amp + 1);
  }
  return out;
}

// The state behind every connection: seed, calendar, accepted access tokens, request log and fault
// counters. `serve` calls `delay_for` and then `handle` for each request; both take `mu_`, so
// requests are handled one at a time, while the delay itself is slept by the caller outside the
// lock.
class FakeGoogle {
 public:
  FakeGoogle(const json& seed, std::string log_file) : calendar_(seed.value("calendar", json::object())), log_file_(std::move(log_file)) {
    seed_ = seed;
    for (const auto& t : seed.value("access_tokens", json::array())) access_tokens_.insert(t.get<std::string>());
  }

  // How long to hold a request back before it is handled at all (a token
  // expired meanwhile then refuses it): the first matching delay fault.
  int delay_for(const http::request<http::string_body>& req) {
    std::string target(req.target());
    auto q = target.find('?');
    std::string path = target.substr(0, q);
    std::string query = q == std::string::npos ? "" : target.substr(q + 1);
    // The lock covers only the lookup and its hit count. It is released on return, so other
    // connections are served while this request waits.
    std::lock_guard lock(mu_);
    auto index = matching_fault(std::string(req.method_string()), path, query, true);
    return index ? (*faults_of())[*index].value("delay_ms", 0) : 0;
  }

  // The answer to one request, and whether it must never be answered.
  http::response<http::string_body> handle(const http::request<http::string_body>& req, bool& stall) {
    std::string target(req.target());
    auto q = target.find('?');
    std::string path = target.substr(0, q);
    std::string query = q == std::string::npos ? "" : target.substr(q + 1);
    std::lock_guard lock(mu_);
    // Recorded before routing, so requests that end in a fault, a stall or a refusal are logged as
    // well. A delayed request shows up only once its delay is over.
    record(req, path, query);

    Reply reply = route(req, path, query, stall);
    http::response<http::string_body> res{static_cast<http::status>(reply.status), req.version()};
    if (!reply.location.empty()) res.set(http::field::location, reply.location);
    res.set(http::field::content_type, reply.content_type);
    res.set(http::field::access_control_allow_origin, "*");
    res.body() = reply.body;
    res.keep_alive(req.keep_alive());
    // Sets Content-Length from the body, so it has to follow the body assignment.
    res.prepare_payload();
    return res;
  }

 private:
  // Extends the calendar's reply with the two headers that vary here. Inside this class the plain
  // name `Reply` means this type, and `from` lifts a calendar reply into it with the JSON content
  // type and no redirect.
  struct Reply : quell::fake_google::Reply {
    std::string content_type = "application/json; charset=UTF-8";
    std::string location;
  };

  static Reply from(quell::fake_google::Reply r) {
    Reply out;
    out.status = r.status;
    out.body = r.body;
    return out;
  }

  void record(const http::request<http::string_body>& req, const std::string& path, const std::string& query) {
    // The query is parsed with "+" kept, so the log shows what was sent; `target` holds the
    // undecoded original.
    Json entry = {{"method", std::string(req.method_string())},
                  {"target", std::string(req.target())},
                  {"path", path},
                  {"query", parse_query(query, false)},
                  {"authorization", std::string(req[http::field::authorization])},
                  {"content_type", std::string(req[http::field::content_type])},
                  {"user_agent", std::string(req[http::field::user_agent])},
                  {"body", req.body()}};
    requests_.push_back(entry);
    if (!log_file_.empty()) {
      std::ofstream out(log_file_, std::ios::app);
      // One compact object per line, since a line break inside a string is escaped. The replace
      // handler substitutes invalid UTF-8, where the default would throw on a body that is not
      // text. The stream closes on leaving the block, so the line is in the file before the
      // response goes out.
      out << entry.dump(-1, ' ', false, Json::error_handler_t::replace) << "\n";
    }
  }

  // Null when the seed has no "faults" array. The pointer reaches into `seed_`, so it is fetched
  // anew for each use and not kept across `add_faults`.
  json* faults_of() {
    auto faults = seed_.find("faults");
    return faults == seed_.end() || !faults->is_array() ? nullptr : &*faults;
  }

  // The first fault of one kind (delays, or answers) that takes this request,
  // counted as a hit: {method, path, query_contains, skip, times}. `times`
  // limits how many requests after `skip` it takes (all of them without it).
  std::optional<size_t> matching_fault(const std::string& method, const std::string& path, const std::string& query,
                                       bool delays) {
    json* faults = faults_of();
    if (!faults) return std::nullopt;
    for (size_t i = 0; i < faults->size(); ++i) {
      const json& f = (*faults)[i];
      // A fault with both "delay_ms" and "status" counts as an answer, and its delay is then not
      // applied. The kinds do not overlap, so the delay pass and the answer pass never count one
      // request twice on the same fault.
      bool is_delay = f.contains("delay_ms") && !f.contains("status");
      if (is_delay != delays) continue;
      // A missing "method" or "path" defaults to the request's own value and so matches. The path
      // must be equal, not just a prefix.
      if (f.value("method", method) != method || f.value("path", path) != path) continue;
      if (query.find(f.value("query_contains", "")) == std::string::npos) continue;
      // The hit is counted before `skip` and `times` are checked, so requests let through also
      // advance the counter. With skip 1 and times 2, hit 0 passes, hits 1 and 2 are taken, and
      // hit 3 onwards passes to later faults. A request taken by an earlier fault is not counted
      // on later ones.
      int hit = fault_hits_[i]++;
      if (hit < f.value("skip", 0)) continue;
      if (f.contains("times") && hit >= f.value("skip", 0) + f.value("times", 0)) continue;
      return i;
    }
    return std::nullopt;
  }

  // A fault's answer for this request, if any: status with body | raw, or stall.
  std::optional<Reply> fault_for(const std::string& method, const std::string& path, const std::string& query,
                                 bool& stall) {
    auto index = matching_fault(method, path, query, false);
    if (!index) return std::nullopt;
    const json& f = (*faults_of())[*index];
    // The empty reply is only a placeholder: with `stall` set, `serve` never writes it.
    if (f.value("stall", false)) {
      stall = true;
      return Reply{};
    }
    Reply r;
    r.status = f.value("status", 500);
    // "raw" wins over "body" and is sent as it stands, labelled HTML, which lets a test return
    // something that is not JSON. Without either, the body is an empty object.
    r.body = f.contains("raw") ? f["raw"].get<std::string>() : f.value("body", json::object()).dump();
    if (f.contains("raw")) r.content_type = "text/html";
    return r;
  }

  Reply route(const http::request<http::string_body>& req, const std::string& path, const std::string& query,
              bool& stall) {
    std::string method(req.method_string());
    // The control paths come before redirects and answer faults, so a broad fault cannot cut a
    // test off from them. Delay faults still apply, as they run before routing. The list returned
    // includes this very request, already recorded by `handle`.
    if (path == "/_fake/requests") return json_reply(200, Json(requests_));
    if (path == "/_fake/events") return from(calendar_.stored(parse_query(query, true)));
    if (path == "/_fake/faults" && method == "POST") return add_faults(req.body());
    if (path == "/_fake/expire-access-tokens") {
      // Drops seeded and issued tokens alike; calendar requests get 401 until the token endpoint
      // issues one again.
      access_tokens_.clear();
      return json_reply(200, Json::object());
    }
    for (const auto& r : seed_.value("redirects", json::array())) {
      std::string from = r.value("from", "");
      // A prefix match on the undecoded path. The rest of the target, query included, is appended
      // to "to": with from "/old" and to "/new", "/old/a?b=1" moves to "/new/a?b=1". Redirects win
      // over answer faults, so a redirected request does not use up a fault's hits.
      if (!from.empty() && path.rfind(from, 0) == 0) {
        Reply moved;
        moved.status = 302;
        moved.location = r.value("to", "") + std::string(req.target()).substr(from.size());
        return moved;
      }
    }
    if (auto f = fault_for(method, path, query, stall)) return *f;

    if (path == "/token" && method == "POST") return token(req.body());
    if (path == "/geocoder/geographies/onelineaddress") return geocode(parse_query(query, true)["address"]);
    if (path == "/data/2024/acs/acs5") return census(parse_query(query, false));

    const std::string base = "/calendar/v3/calendars/";
    if (path.rfind(base, 0) == 0) {
      std::string auth(req[http::field::authorization]);
      // Checked before the resource is looked at, so without an accepted token even an unknown
      // calendar path gives 401, not 404. A missing header reads as an empty string and fails the
      // prefix test.
      if (auth.rfind("Bearer ", 0) != 0 || !access_tokens_.count(auth.substr(7))) {
        return from({401, quell::fake_google::error_body(401, "Request had invalid authentication credentials.",
                                                         "authError")});
      }
      std::string rest = path.substr(base.size());
      if (rest == "primary" && method == "GET") return from(calendar_.calendar_resource());
      if (rest == "primary/events") {
        if (method == "GET") return from(calendar_.list(parse_query(query, true)));
        if (method == "POST") return from(calendar_.insert(req.body()));
      }
      const std::string events = "primary/events/";
      // The slash test runs on the still encoded id, so "%2F" within an id is allowed while a
      // further path segment falls through to 404. Methods not handled below end there too.
      if (rest.rfind(events, 0) == 0 && rest.find('/', events.size()) == std::string::npos) {
        std::string id = percent_decode(rest.substr(events.size()));
        if (method == "GET") return from(calendar_.get(id));
        if (method == "PATCH") return from(calendar_.patch(id, req.body()));
        if (method == "DELETE") return from(calendar_.remove(id));
      }
    }
    return from({404, quell::fake_google::error_body(404, "Not Found", "notFound")});
  }

  // Faults added while running: one fault object or a list, after the seeded ones.
  Reply add_faults(const std::string& body) {
    auto added = quell::parse_json(body);
    if (!added || !(added->is_object() || added->is_array())) {
      return json_reply(400, Json{{"error", "a fault object or a list of them"}});
    }
    // New faults are appended, never inserted, because `fault_hits_` is keyed by position:
    // existing faults keep their counters and their precedence.
    if (!seed_.contains("faults") || !seed_["faults"].is_array()) seed_["faults"] = json::array();
    if (added->is_object()) seed_["faults"].push_back(*added);
    else for (const auto& f : *added) seed_["faults"].push_back(f);
    return json_reply(200, Json{{"faults", seed_["faults"].size()}});
  }

  Reply token(const std::string& body) {
    auto form = parse_query(body, true);
    const json client = seed_.value("client", json::object());
    const json refresh = seed_.value("refresh_tokens", json::object());
    bool known_client = form["client_id"] == client.value("client_id", "") &&
                        form["client_secret"] == client.value("client_secret", "");
    // `refresh` is const, so indexing it below is valid only for a key that exists; the `contains`
    // test here guarantees that.
    if (form["grant_type"] != "refresh_token" || !known_client || !refresh.contains(form["refresh_token"])) {
      return json_reply(400, Json{{"error", "invalid_grant"}, {"error_description", "Bad Request"}});
    }
    // "refresh_tokens" maps each refresh token to the access token it yields, so repeated
    // refreshes issue the same one. No clock is kept: despite "expires_in", the token is accepted
    // until the expire path clears the set.
    std::string issued = refresh[form["refresh_token"]].get<std::string>();
    access_tokens_.insert(issued);
    return json_reply(200, Json{{"access_token", issued},
                                {"expires_in", 3599},
                                {"scope", "https://www.googleapis.com/auth/calendar"},
                                {"token_type", "Bearer"}});
  }

  // Seeded answers by address: {status, body | raw}; otherwise no match.
  Reply geocode(const std::string& address) {
    const json answers = seed_.value("geocoder", json::object());
    // The address must equal the seeded key exactly, after "+" and percent escapes have been
    // decoded.
    if (auto it = answers.find(address); it != answers.end()) {
      Reply r;
      r.status = it->value("status", 200);
      if (it->contains("raw")) {
        r.body = (*it)["raw"].get<std::string>();
        r.content_type = "text/html";
      } else {
        r.body = it->value("body", json::object()).dump();
      }
      return r;
    }
    return json_reply(200, Json{{"result", {{"input", {{"address", {{"address", address}}}}}, {"addressMatches", Json::array()}}}});
  }

  // Rows by "state/county/tract"; a wrong key is refused.
  Reply census(std::map<std::string, std::string> query) {
    // `query` is taken by value because its operator[] adds missing keys as empty strings.
    const json seed = seed_.value("census", json::object());
    if (query["key"] != seed.value("key", "")) {
      Reply r;
      r.status = seed.value("refused_status", 400);
      r.body = "<html><body>Invalid Key</body></html>";
      r.content_type = "text/html";
      return r;
    }
    // Returns the digits after "label:", or an empty string if the label is absent. In
    // "state:06+county:075" the state is "06", since the plus ends the digits, and the county runs
    // to the end of the text. With "tract:010100" the key becomes "06/075/010100".
    auto code = [&](const std::string& text, const std::string& label) {
      auto at = text.find(label + ":");
      if (at == std::string::npos) return std::string();
      auto end = text.find_first_not_of("0123456789", at + label.size() + 1);
      return text.substr(at + label.size() + 1, end == std::string::npos ? std::string::npos : end - at - label.size() - 1);
    };
    std::string key = code(query["in"], "state") + "/" + code(query["in"], "county") + "/" + code(query["for"], "tract");
    // Raw text goes first, so it overrides rows seeded for the same tract; it keeps status 200 and
    // the JSON content type.
    if (auto raw = seed.value("raw", json::object()); raw.contains(key)) {
      Reply r;
      r.body = raw[key].get<std::string>();
      return r;
    }
    if (auto rows = seed.value("tracts", json::object()); rows.contains(key)) return json_reply(200, Json(rows[key]));
    // An unknown tract is no error: the answer is the header row with no data row beneath it.
    return json_reply(200, Json::array({Json::array({"B25077_001E", "state", "county", "tract"})}));
  }

  static Reply json_reply(int status, const Json& body) {
    Reply r;
    r.status = status;
    r.body = body.dump();
    return r;
  }

  // Guards all the members below. The public methods lock it once and the private helpers rely on
  // that; a helper that locked it again would deadlock, as std::mutex is not recursive.
  std::mutex mu_;
  json seed_;
  FakeCalendar calendar_;
  std::set<std::string> access_tokens_;
  std::vector<Json> requests_;
  // Hits so far by index in the "faults" array; a missing entry starts at 0.
  std::map<size_t, int> fault_hits_;
  std::string log_file_;
};

// Runs one connection on its own thread: handshake, then requests one after another until the
// client closes, an error occurs or keep-alive ends.
void serve(tcp::socket socket, ssl::context& ctx, FakeGoogle& fake) {
  beast::ssl_stream<tcp::socket> stream(std::move(socket), ctx);
  beast::error_code ec;
  stream.handshake(ssl::stream_base::server, ec);
  if (ec) return;
  // Kept across requests, because a read may pull in bytes of the next request, which the next
  // pass must find here.
  beast::flat_buffer buffer;
  for (;;) {
    http::request<http::string_body> req;
    http::read(stream, buffer, req, ec);
    if (ec) break;
    if (int delay_ms = fake.delay_for(req); delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    bool stall = false;
    // `handle` has released its lock by the time `stall` is seen, so a stalled connection blocks
    // only its own thread.
    auto res = fake.handle(req, stall);
    // An unanswered request: the connection stays open until the fake ends.
    while (stall) std::this_thread::sleep_for(std::chrono::hours(1));
    http::write(stream, res, ec);
    if (ec || !res.keep_alive()) break;
  }
  stream.shutdown(ec);
}

bool parse_args(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--port") o.port = static_cast<uint16_t>(std::stoi(value));
    else if (flag == "--cert") o.cert = value;
    else if (flag == "--key") o.key = value;
    else if (flag == "--seed") o.seed = value;
    else if (flag == "--log") o.log = value;
    else if (flag == "--port-file") o.port_file = value;
    else if (flag == "--deployment-out") o.deployment_out = value;
    else if (flag == "--ca") o.ca = value;
    else return false;
  }
  // Flags come in pairs after the program name, so argc must be odd. The loop does not look at a
  // trailing flag without a value; this test rejects it.
  return argc % 2 == 1 && !o.cert.empty() && !o.key.empty();
}

// Writes `text` to `path` through a temporary file, so a reader polling for
// it never sees half of it.
void write_whole(const std::string& path, const std::string& text) {
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the rename.
  std::ofstream(path + ".tmp") << text;
  std::rename((path + ".tmp").c_str(), path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse_args(argc, argv, options)) {
    std::cerr << "usage: fake_google --cert FILE --key FILE [--port N] [--seed FILE] [--log FILE]"
                 " [--port-file FILE] [--deployment-out FILE --ca FILE]\n";
    return 2;
  }
  json seed = json::object();
  if (!options.seed.empty()) {
    std::ifstream in(options.seed);
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = quell::parse_json(text.str());
    // Exit code 2 marks bad arguments or a bad seed; failures once the server is being set up
    // return 1.
    if (!in || !parsed || !parsed->is_object()) {
      std::cerr << "fake_google: seed file " << options.seed << " is not a JSON object\n";
      return 2;
    }
    seed = *parsed;
  }

  try {
    asio::io_context io;
    ssl::context ctx(ssl::context::tls_server);
    ctx.use_certificate_chain_file(options.cert);
    ctx.use_private_key_file(options.key, ssl::context::pem);
    tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), options.port));
    // Read back from the socket because port 0 is replaced by the one the system assigned. The
    // acceptor is already listening, so clients may connect as soon as the port is published.
    uint16_t port = acceptor.local_endpoint().port();
    std::string origin = "https://127.0.0.1:" + std::to_string(port);
    FakeGoogle fake(seed, options.log);

    if (!options.deployment_out.empty()) {
      const json client = seed.value("client", json::object());
      Json deployment = {
          {"google_oauth_client",
           {{"web",
             {{"client_id", client.value("client_id", "")},
              {"auth_uri", origin + "/o/oauth2/auth"},
              {"token_uri", origin + "/token"},
              {"client_secret", client.value("client_secret", "")},
              {"redirect_uris", Json::array({"http://127.0.0.1"})}}}}},
          {"google_token_endpoint", origin + "/token"},
          {"google_calendar_base_url", origin + "/calendar/v3"},
          {"geocoder_base_url", origin},
          {"census_data_base_url", origin},
          {"census_api_key", seed.value("census", json::object()).value("key", "")},
          {"test_ca_file", options.ca}};
      // Written before the port file, so whoever waits for the port finds the deployment file
      // complete.
      write_whole(options.deployment_out, deployment.dump(2));
    }
    if (!options.port_file.empty()) write_whole(options.port_file, std::to_string(port));
    std::cout << "fake_google listening on " << origin << std::endl;

    for (;;) {
      tcp::socket socket(io);
      acceptor.accept(socket);
      // Detached, so a delayed or stalled connection does not hold up accepting others. All
      // threads share the one `fake`, so a token issued on one connection is valid on the next.
      std::thread(serve, std::move(socket), std::ref(ctx), std::ref(fake)).detach();
    }
  } catch (const std::exception& e) {
    std::cerr << "fake_google: " << e.what() << "\n";
    return 1;
  }
}
