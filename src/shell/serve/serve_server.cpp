#include "shell/serve/serve_server.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "common/http_refusal.h"
#include "config/asset_server.h"
#include "common/percent_decoding.h"
#include "shell/page_bridge.h"
#include "shell/runtime.h"
#include "shell/main_thread.h"
#include "shell/serve/page_requests.h"
#include "shell/serve/serve_gate.h"

namespace quell::shell::serve {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using Request = http::request<http::string_body>;
using RequestHead = http::request<http::empty_body>;
using Response = http::response<http::string_body>;

namespace {

// With this token an awaited operation returns its error code as the first element of a tuple
// instead of throwing, so each caller has to look at it.
constexpr auto kAwait = net::as_tuple(net::use_awaitable);
constexpr std::string_view kStartScriptPath = "/__quell/init.js";
constexpr std::string_view kEventsPath = "/events";
constexpr std::string_view kIpcPrefix = "/ipc/";
constexpr std::string_view kTestEmitPath = "/__quell/test/emit";
// Large enough for files the page writes through the fs plug-in.
constexpr uint64_t kCommandBodyLimit = 256ull * 1024 * 1024;
constexpr uint64_t kTestEmitBodyLimit = 1024 * 1024;
constexpr size_t kHeaderLimit = 16 * 1024;
// A page that fetched its start script but never opened its event socket
// is forgotten after this long.
constexpr auto kUnconnectedPageLife = std::chrono::minutes(2);
// The page sends only answers over its socket (a list of chosen paths at most).
constexpr size_t kAnswerFrameLimit = 4 * 1024 * 1024;

// The view points into the request's own storage and is valid only while that request lives. An
// absent field gives nullopt, which differs from a field that is present but empty.
template <class Message>
std::optional<std::string_view> header_of(const Message& request, http::field field) {
  auto it = request.find(field);
  if (it == request.end()) return std::nullopt;
  return std::string_view(it->value().data(), it->value().size());
}

template <class Message>
std::optional<std::string_view> header_of(const Message& request, std::string_view name) {
  auto it = request.find(beast::string_view(name.data(), name.size()));
  if (it == request.end()) return std::nullopt;
  return std::string_view(it->value().data(), it->value().size());
}

// Sets the headers shared by all plain HTTP answers and takes the version and keep-alive from the
// request. prepare_payload derives Content-Length from the body as it is here, so a caller that
// changes the body later keeps the old length in the header. Callers may still replace single
// headers, as asset does with Cache-Control.
template <class Message>
Response make_response(const Message& request, http::status status, std::string_view type, std::string body) {
  Response response{status, request.version()};
  response.set(http::field::server, "Quellstone");
  response.set(http::field::content_type, beast::string_view(type.data(), type.size()));
  response.set(http::field::cache_control, "no-store");
  response.set("X-Content-Type-Options", "nosniff");
  response.set("Referrer-Policy", "no-referrer");
  response.body() = std::move(body);
  response.keep_alive(request.keep_alive());
  response.prepare_payload();
  return response;
}

template <class Message>
Response refusal(const Message& request, http::status status, std::string text) {
  return make_response(request, status, "text/plain; charset=utf-8", std::move(text) + "\n");
}

// See Other makes the browser fetch "/" with GET, which takes the token out of the address it
// shows. The cookie is null when the browser already holds a valid one.
Response redirect_home(const RequestHead& request, const std::string* cookie) {
  Response response = make_response(request, http::status::see_other, "text/plain; charset=utf-8", "");
  response.set(http::field::location, "/");
  if (cookie) response.set(http::field::set_cookie, *cookie);
  return response;
}

// The pages that fetched a start script, each with its listeners.
class Pages {
 public:
  // Stale ids are swept only here, when a new one is issued. An id issued at 0:00 and still
  // unconnected at 2:30 goes if another page asks then; a connected one stays until drop.
  std::string issue() {
    std::lock_guard lock(mu_);
    auto now = std::chrono::steady_clock::now();
    std::erase_if(pages_, [&](const auto& p) { return !p.second.connected && now - p.second.issued > kUnconnectedPageLife; });
    std::string id = random_hex(16);
    pages_[id] = Entry{std::make_shared<ListenerTable>(), false, now};
    return id;
  }

  // The shared pointer keeps the table valid for its holder even if the page is dropped meanwhile.
  // An unknown id gives null.
  std::shared_ptr<ListenerTable> listeners_of(std::string_view id) const {
    std::lock_guard lock(mu_);
    auto it = pages_.find(std::string(id));
    return it == pages_.end() ? nullptr : it->second.listeners;
  }

  // The page's listeners when its event socket may open now (known, not
  // connected yet); null otherwise.
  std::shared_ptr<ListenerTable> connect(const std::string& id) {
    std::lock_guard lock(mu_);
    auto it = pages_.find(id);
    if (it == pages_.end() || it->second.connected) return nullptr;
    // The flag is set under the same lock as the lookup, so of two sockets that name one id only
    // the first gets the listeners. It also exempts the entry from the sweep in issue, so from
    // here on somebody must call drop.
    it->second.connected = true;
    return it->second.listeners;
  }

  // The page is gone (its socket closed): its listeners go with it.
  void drop(const std::string& id) {
    std::lock_guard lock(mu_);
    pages_.erase(id);
  }

 private:
  struct Entry {
    std::shared_ptr<ListenerTable> listeners;
    bool connected = false;
    std::chrono::steady_clock::time_point issued;
  };
  mutable std::mutex mu_;
  std::map<std::string, Entry> pages_;
};

// One page's event socket. Touched only on the server's thread.
class EventSocket : public std::enable_shared_from_this<EventSocket> {
 public:
  // ws is declared before wake_ and so is built first; the timer can then take its executor from
  // it.
  explicit EventSocket(beast::tcp_stream stream) : ws(std::move(stream)), wake_(ws.get_executor()) {}

  // Cancelling the timer wakes write_loop if it waits on an empty queue. If it is in the middle of
  // a write, nobody waits on the timer and the loop finds the frame on its next turn. Frames
  // pushed after close are dropped.
  void push(std::string frame) {
    if (closed_) return;
    queue_.push_back(std::move(frame));
    wake_.cancel();
  }

  // Ends write_loop at its next check; frames still queued are not sent.
  void close() {
    closed_ = true;
    wake_.cancel();
  }

  // The one place that writes messages, because a WebSocket stream allows one write at a time. The
  // loop is spawned detached, so self keeps the socket alive while it is suspended.
  net::awaitable<void> write_loop() {
    auto self = shared_from_this();
    while (!closed_) {
      if (queue_.empty()) {
        // The timer serves as a wake-up signal: it is set to the end of time, so in practice the
        // wait ends by a cancel. Its result does not matter, as the loop checks closed_ and the
        // queue again.
        wake_.expires_at(net::steady_timer::time_point::max());
        co_await wake_.async_wait(kAwait);
        continue;
      }
      // net::buffer only points at the bytes, so the frame moves into a local that lives until the
      // write is done.
      std::string frame = std::move(queue_.front());
      queue_.pop_front();
      ws.text(true);
      auto [ec, n] = co_await ws.async_write(net::buffer(frame), kAwait);
      if (ec) closed_ = true;
    }
  }

  websocket::stream<beast::tcp_stream> ws;

 private:
  net::steady_timer wake_;
  std::deque<std::string> queue_;
  bool closed_ = false;
};

// Delivers events to one page's socket: the frame names the listeners that
// were registered when the event was emitted.
class PageSink : public EventSink {
 public:
  // `owner` keeps the server's io_context alive while the sink may post.
  PageSink(std::weak_ptr<EventSocket> socket, std::shared_ptr<ListenerTable> listeners, net::any_io_executor executor,
           std::shared_ptr<void> owner)
      : socket_(std::move(socket)), listeners_(std::move(listeners)), executor_(std::move(executor)),
        owner_(std::move(owner)) {}

  // The listeners are looked up on the emitting thread, and only the finished frame is posted to
  // the server's thread. The payload is inserted as it stands and so must already be JSON text.
  // Event "x" with payload 1 and one listener with id 3 and handler 7 gives
  // {"event":"x","payload":1,"listeners":[[3,7]]}.
  void deliver(const std::string& event, const std::string& payload_json) override {
    auto listeners = listeners_->listeners_of(event);
    // An event nobody listens to costs no frame.
    if (listeners.empty()) return;
    std::string frame = "{\"event\":" + encode_lossy(Json(event)) + ",\"payload\":" + payload_json + ",\"listeners\":[";
    for (size_t i = 0; i < listeners.size(); ++i) {
      if (i) frame += ",";
      frame += "[" + std::to_string(listeners[i].id) + "," + std::to_string(listeners[i].handler) + "]";
    }
    frame += "]}";
    // The sink holds the socket weakly, so a frame that arrives after the socket is gone is
    // dropped instead of keeping it alive.
    net::post(executor_, [socket = socket_, frame = std::move(frame)]() mutable {
      if (auto s = socket.lock()) s->push(std::move(frame));
    });
  }

 private:
  std::weak_ptr<EventSocket> socket_;
  std::shared_ptr<ListenerTable> listeners_;
  net::any_io_executor executor_;
  std::shared_ptr<void> owner_;
};

// The answer of one command call, settled from whichever thread answers.
struct PendingAnswer {
  // The timer is only a signal that an answer has come, so it starts out at the end of time. Timer
  // and answer are used on the server's thread alone, which is why they need no lock.
  explicit PendingAnswer(net::any_io_executor executor) : timer(executor, net::steady_timer::time_point::max()) {}
  net::steady_timer timer;
  std::optional<std::pair<bool, std::string>> answer;
};

}  // namespace

// A classic script placed first runs before the page's own scripts. In <html><head lang="x"> the
// head tag starts at 6 and its '>' is at 20, so the tag goes in at 21; without a head it goes in
// at 0.
std::string with_start_script(std::string page) {
  static const std::string kTag = "<script src=\"" + std::string(kStartScriptPath) + "\"></script>";
  size_t head = page.find("<head");
  size_t end = head == std::string::npos ? std::string::npos : page.find('>', head);
  page.insert(end == std::string::npos ? 0 : end + 1, kTag);
  return page;
}

std::vector<CspDirective> serve_policy(const std::vector<CspDirective>& configured, uint16_t port) {
  std::vector<CspDirective> policy = configured;
  auto it = std::find_if(policy.begin(), policy.end(), [](const CspDirective& d) { return d.first == "connect-src"; });
  if (it == policy.end()) it = policy.insert(policy.end(), CspDirective{"connect-src", {}});
  for (std::string source : {std::string("'self'"), "ws://127.0.0.1:" + std::to_string(port)}) {
    if (std::find(it->second.begin(), it->second.end(), source) == it->second.end()) it->second.push_back(source);
  }
  return policy;
}

// Held by shared pointer because command resolvers and event sinks may still post to io after the
// ServeServer is gone; each keeps an owner reference until then. The gate and the connections are
// worked on the server's thread once it runs.
struct ServeServer::Impl : std::enable_shared_from_this<ServeServer::Impl> {
  Impl(std::shared_ptr<Invoker> invoker, AppContext context, bool test_hooks)
      : invoker(std::move(invoker)), context(std::move(context)), test_hooks(test_hooks) {}

  net::io_context io{1};
  tcp::acceptor acceptor{io};
  std::thread thread;
  std::shared_ptr<Invoker> invoker;
  AppContext context;  // with the serve policy
  // Null until start knows the bound port, and set before the thread starts, so the coroutines can
  // use it without a check.
  std::unique_ptr<ServeGate> gate;
  Pages pages;
  std::shared_ptr<PageRequests> requests = std::make_shared<PageRequests>();
  bool test_hooks;

  // Refusal or redirect of a request that may not go further, decided from
  // its header block alone; nullopt when it is admitted.
  std::optional<Response> screen(const RequestHead& request) {
    // The checks below read a single value per field, so a request that repeats Host or Origin is
    // turned away before one of its values is picked.
    if (repeats_host_or_origin(request))
      return refusal(request, http::status::bad_request, "Bad request: Host and Origin are sent once");
    std::string_view target(request.target().data(), request.target().size());
    // A missing Host becomes "", which matches neither accepted name and ends as kWrongHost. A
    // missing Origin or Cookie stays nullopt, which the gate tells apart from an empty one.
    auto verdict = gate->check({target, header_of(request, http::field::host).value_or(""),
                                header_of(request, http::field::origin), header_of(request, http::field::cookie)});
    switch (verdict) {
      case ServeGate::Verdict::kAdmitted:
        return std::nullopt;
      case ServeGate::Verdict::kWrongHost:
        return refusal(request, http::status::forbidden, "Forbidden: this server answers only as " + gate->origin());
      case ServeGate::Verdict::kForeignOrigin:
        return refusal(request, http::status::forbidden, "Forbidden: the request comes from another origin");
      case ServeGate::Verdict::kNoSession:
        return refusal(request, http::status::forbidden, "Forbidden: open the address Quellstone printed");
      case ServeGate::Verdict::kExchanged: {
        std::string cookie = gate->session_cookie();
        return redirect_home(request, &cookie);
      }
      case ServeGate::Verdict::kHasSession:
        return redirect_home(request, nullptr);
    }
    // Reached only if the verdict is none of the listed values; the request is then refused, not
    // admitted.
    return refusal(request, http::status::forbidden, "Forbidden");
  }

  // The caller passes the whole request target, query included. Only HTML gets the start script,
  // and only HTML keeps the no-store of make_response.
  Response asset(const Request& request, std::string_view path) {
    auto served = config::serve_asset(context, path);
    if (!served) return refusal(request, http::status::not_found, "Not found");
    bool page = served->mime_type.starts_with("text/html");
    Response response = make_response(request, http::status::ok, served->mime_type,
                                      page ? with_start_script(std::move(served->bytes)) : std::move(served->bytes));
    if (served->content_security_policy) response.set("Content-Security-Policy", *served->content_security_policy);
    // Other assets may be stored by the browser but must be checked again before each use.
    if (!page) response.set(http::field::cache_control, "no-cache");
    // The body is cleared after make_response has set Content-Length, so a HEAD answer still
    // announces the length that GET would send.
    if (request.method() == http::verb::head) response.body().clear();
    return response;
  }

  // Every fetch issues a new page id, so a reloaded page counts as a new page. The no-store of
  // make_response matters here: a cached copy would bring back an id whose socket has already been
  // opened.
  Response start_script(const Request& request) {
    PageStart start{"serve",  invoker->launch_key(), pages.issue(), std::string(kIpcPrefix), std::string(kEventsPath),
                    page_deployment()};
    return make_response(request, http::status::ok, "text/javascript; charset=utf-8",
                         page_scripts(start, invoker->application().plugins));
  }

  // Reached only when the test hooks are on. The 204 says that the emit was scheduled, not that it
  // has run or succeeded. A missing payload is emitted as null.
  Response test_emit(const Request& request) {
    auto body = parse_json(request.body());
    if (!body || !body->is_object() || !body->contains("event") || !(*body)["event"].is_string())
      return refusal(request, http::status::bad_request, "expected {event, payload}");
    std::string event = (*body)["event"].get<std::string>();
    Json payload = body->contains("payload") ? Json::parse((*body)["payload"].dump()) : Json(nullptr);
    AppHandle app = invoker->application().app;
    // The task captures copies, as the request may be gone by the time it runs.
    Runtime::get().spawn([app, event, payload] { (void)app->emit(event, payload); });
    return make_response(request, http::status::no_content, "text/plain", "");
  }

  // Turns the request into a PageCall, hands it to the main thread and suspends until the resolver
  // has answered. Only this coroutine waits; the server's thread goes on with other connections.
  // The request is held by reference, so the caller has to keep it alive until the answer is back,
  // which connection does by awaiting.
  net::awaitable<Response> command(const Request& request, std::string_view name) {
    PageCall call;
    call.command = percent_decode(name);
    read_call_arguments(call, header_of(request, http::field::content_type).value_or(""), request.body());
    call.key = std::string(header_of(request, kKeyHeader).value_or(""));
    call.caller.origin = gate->origin();
    // An unknown page id leaves the listeners null, yet the id itself is still passed on with the
    // call.
    if (auto page = header_of(request, kPageHeader)) {
      call.listeners = pages.listeners_of(*page);
      call.page = std::string(*page);
    }
    // Shared between this coroutine and the resolver, so it lives as long as either needs it. The
    // wait below loops on the answer, not on the timer's result, so an answer that came before the
    // wait began is seen at once.
    auto pending = std::make_shared<PendingAnswer>(io.get_executor());
    // The resolver keeps the server's io_context alive until it has posted.
    call.resolver = std::make_shared<OnceResolver>(
        [pending, executor = io.get_executor(), owner = shared_from_this()](bool ok, std::string text) {
          // The resolver may run on another thread. Posting brings the write of the answer and the
          // cancel onto the server's thread, where neither can fall between the coroutine's check
          // and its wait.
          net::post(executor, [pending, ok, text = std::move(text)]() mutable {
            pending->answer.emplace(ok, std::move(text));
            pending->timer.cancel();
          });
        });
    // Commands are received and dispatched on the main thread, as in a window.
    post_to_main([invoker = invoker, call = std::move(call)]() mutable { invoker->invoke(std::move(call)); });
    while (!pending->answer) co_await pending->timer.async_wait(kAwait);
    // The status is 200 even when the command failed; the answer header tells "ok" from "error".
    Response response = make_response(request, http::status::ok, "application/json", std::move(pending->answer->second));
    response.set(beast::string_view(kAnswerHeader.data(), kAnswerHeader.size()), pending->answer->first ? "ok" : "error");
    co_return response;
  }

  // The body bytes an admitted request may bring: only POST routes take one.
  uint64_t body_limit_of(const RequestHead& request) const {
    // Zero means that the route takes no body, and connection then answers without reading one.
    // With the test hooks off the emit path is such a route too.
    if (request.method() != http::verb::post) return 0;
    std::string_view path = target_path(std::string_view(request.target().data(), request.target().size()));
    if (path.starts_with(kIpcPrefix)) return kCommandBodyLimit;
    if (path == kTestEmitPath && test_hooks) return kTestEmitBodyLimit;
    return 0;
  }

  // Chooses the route of an admitted request. The POST routes come first, so the method check
  // after them can refuse whatever is not GET or HEAD. With the hooks off, a POST to the emit path
  // therefore ends there as method not allowed.
  net::awaitable<Response> answer(const Request& request) {
    std::string_view target(request.target().data(), request.target().size());
    std::string_view path = target_path(target);
    auto method = request.method();
    if (path.starts_with(kIpcPrefix)) {
      if (method != http::verb::post) co_return refusal(request, http::status::method_not_allowed, "POST a command");
      co_return co_await command(request, path.substr(kIpcPrefix.size()));
    }
    if (path == kTestEmitPath && test_hooks && method == http::verb::post) co_return test_emit(request);
    if (method != http::verb::get && method != http::verb::head)
      co_return refusal(request, http::status::method_not_allowed, "Method not allowed");
    if (path == kStartScriptPath) co_return start_script(request);
    // A proper upgrade is taken out by connection before it calls this, so only plain requests get
    // here.
    if (path == kEventsPath) co_return refusal(request, http::status::bad_request, "Open the events as a WebSocket");
    co_return asset(request, target);
  }

  // Runs one page's event socket from handshake to close. It owns the stream and the request,
  // because connection hands both over and ends with it. What it registers after the handshake is
  // taken down in the lines behind the read loop, so an early return added between the two would
  // leave the sink and the page behind.
  net::awaitable<void> events(beast::tcp_stream stream, Request request) {
    std::string_view target(request.target().data(), request.target().size());
    auto page = query_value(target, "page");
    // Null when the parameter is missing, the id is unknown or its socket was already opened.
    auto listeners = page ? pages.connect(*page) : nullptr;
    if (!listeners) {
      Response refused = refusal(request, http::status::forbidden, "Forbidden: unknown page");
      refused.keep_alive(false);  // the connection ends here
      co_await http::async_write(stream, refused, kAwait);
      co_return;
    }
    // Turns off the 120-second deadline that connection set on the stream. The WebSocket's own
    // timeouts, set below, take its place; both at once would cut off a quiet but healthy socket.
    stream.expires_never();
    auto socket = std::make_shared<EventSocket>(std::move(stream));
    socket->ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    socket->ws.read_message_max(kAnswerFrameLimit);
    auto [accept_error] = co_await socket->ws.async_accept(request, kAwait);
    if (accept_error) {
      // connect has already marked the page as connected, so the sweep would pass over it; without
      // this drop the entry would stay.
      pages.drop(*page);
      co_return;
    }
    // Added only after the handshake, so no frame is queued for a socket that was never opened.
    auto sink = std::make_shared<PageSink>(socket, listeners, io.get_executor(), shared_from_this());
    AppHandle app = invoker->application().app;
    app->events().add_sink(sink);
    net::co_spawn(io, socket->write_loop(), net::detached);
    // The callback only posts, as the socket may be touched on the server's thread alone. It holds
    // the socket weakly, so a frame for a closed page is dropped.
    requests->open(*page, [weak = std::weak_ptr<EventSocket>(socket), executor = io.get_executor(),
                           owner = shared_from_this()](std::string frame) {
      net::post(executor, [weak, frame = std::move(frame)]() mutable {
        if (auto s = weak.lock()) s->push(std::move(frame));
      });
    });
    // Each message gets a new buffer. The read must stay pending even if the page has nothing to
    // say, because pings and the closing handshake are handled inside it. Any error ends the loop,
    // an ordinary close included; binary messages are ignored.
    for (;;) {
      beast::flat_buffer buffer;
      auto [ec, n] = co_await socket->ws.async_read(buffer, kAwait);
      if (ec) break;
      // Only this socket may answer this page's requests.
      if (socket->ws.got_text()) requests->receive(*page, beast::buffers_to_string(buffer.data()));
    }
    // The socket is closed first, so frames still posted by the sink or by requests are dropped
    // while those are being removed. Once the id is dropped it cannot be opened again; the page
    // has to fetch a new start script.
    socket->close();
    requests->close(*page);
    app->events().remove_sink(sink);
    pages.drop(*page);
  }

  // Admission is decided from the header block before any body byte is
  // read; a body is read only for an admitted route, within its limit.
  net::awaitable<void> connection(tcp::socket socket) {
    // The stream and the buffer live across all requests of the connection. A read may bring in
    // bytes beyond the header block, and the next read has to find them in the same buffer.
    beast::tcp_stream stream(std::move(socket));
    beast::flat_buffer buffer;
    for (;;) {
      // A parser takes a single message, so each turn of the loop needs a new one.
      http::request_parser<http::empty_body> head;
      head.header_limit(kHeaderLimit);
      head.body_limit(boost::none);  // each route's limit is applied below
      // Also limits how long a kept-alive connection may sit idle between two requests.
      stream.expires_after(std::chrono::seconds(120));
      auto [head_error, head_bytes] = co_await http::async_read_header(stream, buffer, head, kAwait);
      if (head_error) {
        co_await refuse_unreadable(stream, head_error);
        break;
      }
      const RequestHead& header = head.get();
      // Screening may spend the one-time token, so it must run exactly once per request.
      std::optional<Response> refused = screen(header);
      uint64_t limit = body_limit_of(header);
      // This sees only an announced length. A chunked body has none, counts as 0 here and is
      // stopped by the parser's own limit while it is read. A length equal to the limit passes.
      if (!refused && limit > 0 && head.content_length().value_or(0) > limit)
        refused = refusal(header, http::status::payload_too_large, "The body is too large");
      // A refusal or redirect does not by itself end the connection; one for a plain request
      // without a body leaves it open for the next request.
      if (refused) {
        // An unread body would be taken for the next request.
        if (!head.is_done() || websocket::is_upgrade(header)) refused->keep_alive(false);
        auto [write_error, written] = co_await http::async_write(stream, *refused, kAwait);
        if (write_error || !refused->keep_alive()) break;
        continue;
      }
      // The new parser takes over the header block that has been parsed, so reading goes on at the
      // first body byte.
      http::request_parser<http::string_body> parser(std::move(head));
      // A route that takes no body is answered from its header block.
      bool body_unread = !parser.is_done() && limit == 0;
      if (!parser.is_done() && limit > 0) {
        parser.body_limit(limit);
        auto [body_error, body_bytes] = co_await http::async_read(stream, buffer, parser, kAwait);
        if (body_error) {
          co_await refuse_unreadable(stream, body_error);
          break;
        }
      }
      Request request = parser.release();
      std::string_view target(request.target().data(), request.target().size());
      // events takes the stream with it, so nothing below this point may run for this connection.
      if (websocket::is_upgrade(request) && target_path(target) == kEventsPath) {
        co_await events(std::move(stream), std::move(request));
        co_return;
      }
      // A command may run for minutes (an upload): no read deadline meanwhile.
      stream.expires_never();
      Response response = co_await answer(request);
      // The body bytes nobody read would be taken for the next request, so the connection ends
      // after this answer.
      if (body_unread) response.keep_alive(false);
      stream.expires_after(std::chrono::seconds(120));
      auto [write_error, written] = co_await http::async_write(stream, response, kAwait);
      if (write_error || !response.keep_alive()) break;
    }
    beast::error_code ignored;
    // Tells the peer that no more answers follow. An error is of no interest, as the peer may
    // already be gone.
    stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
  }

  // Answers a request that could not be read with its status; the
  // connection then ends.
  net::awaitable<void> refuse_unreadable(beast::tcp_stream& stream, const beast::error_code& error) {
    auto status = read_failure_status(error);
    if (!status) co_return;
    // There is no usable request to answer, so an empty header block supplies the HTTP version for
    // make_response.
    Response answer = refusal(RequestHead{}, *status, std::string(http::obsolete_reason(*status)));
    answer.keep_alive(false);
    co_await http::async_write(stream, answer, kAwait);
  }

  net::awaitable<void> accept_loop() {
    for (;;) {
      auto [ec, socket] = co_await acceptor.async_accept(kAwait);
      // An aborted accept ends the loop. After any other error it goes on, so one failed accept
      // does not stop the server from taking new connections.
      if (ec == net::error::operation_aborted) co_return;
      if (!ec) net::co_spawn(io, connection(std::move(socket)), net::detached);
    }
  }
};

// Opens, binds and listens on the caller's thread, so a port already in use comes back as an error
// before any thread exists. Each step runs only if the one before it succeeded, and ec keeps the
// first failure for the message.
Outcome<std::unique_ptr<ServeServer>> ServeServer::start(std::shared_ptr<Invoker> invoker,
                                                         std::shared_ptr<const AppContext> context,
                                                         const ServeOptions& options) {
  // The context is copied, so the serve policy set below does not reach the caller's one.
  auto impl = std::make_shared<Impl>(std::move(invoker), *context, options.test_hooks);
  beast::error_code ec;
  tcp::endpoint endpoint(net::ip::make_address_v4("127.0.0.1"), options.port);
  impl->acceptor.open(endpoint.protocol(), ec);
  if (!ec) impl->acceptor.set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) impl->acceptor.bind(endpoint, ec);
  if (!ec) impl->acceptor.listen(net::socket_base::max_listen_connections, ec);
  if (ec) return Error{"cannot listen on 127.0.0.1:" + std::to_string(options.port) + ": " + ec.message()};
  // With options.port 0 the system picks a free port, so the real one is read back. If it picked
  // 43817, the policy, the gate's Host check and the printed address would all have to say 43817.
  uint16_t port = impl->acceptor.local_endpoint().port();
  impl->context.csp = serve_policy(impl->context.csp, port);
  impl->gate = std::make_unique<ServeGate>(port, random_hex(16), random_hex(32));
  // Spawned before the thread starts, because run() returns at once when there is no work; the
  // pending accept is what keeps it going.
  net::co_spawn(impl->io, impl->accept_loop(), net::detached);
  // The raw pointer holds because the destructor joins the thread before it lets go of impl_.
  impl->thread = std::thread([raw = impl.get()] { raw->io.run(); });
  return std::unique_ptr<ServeServer>(new ServeServer(std::move(impl)));
}

ServeServer::ServeServer(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

// stop makes run() return without finishing open connections; whatever is posted later is not run.
// The join must come before impl_ is released, since destroying a thread that is still joinable
// ends the program.
ServeServer::~ServeServer() {
  impl_->io.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

uint16_t ServeServer::port() const { return impl_->acceptor.local_endpoint().port(); }
std::string ServeServer::origin() const { return impl_->gate->origin(); }
std::string ServeServer::address() const { return impl_->gate->address(); }
// The caller shares ownership of the object, so it stays valid even after the server is gone.
std::shared_ptr<PageAsker> ServeServer::page_asker() const { return impl_->requests; }

}  // namespace quell::shell::serve
