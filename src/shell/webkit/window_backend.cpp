// Window mode: window "main" with a WebKitGTK web view. The page comes from
// the asset scheme "app" (app://localhost/), commands go to the command
// scheme "ipc" (POST ipc://localhost/<command>) or, when that fails, to the
// script-message channel "ipc"; events and the channel's answers are
// scripts evaluated in the web view. GTK and WebKit are touched only here,
// on the main thread.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "config/asset_server.h"
#include "platform/push_catcher.h"
#include "shell/app_invoker.h"
#include "shell/backend.h"
#include "shell/main_thread.h"
#include "common/percent_decoding.h"
#include "shell/page_bridge.h"
#include "shell/webkit/test_hook.h"

namespace quell::shell {
namespace {

constexpr const char* kPageOrigin = "app://localhost";
constexpr const char* kStartPage = "app://localhost/";

bool env_is(const char* name, const char* value) {
  const char* set = std::getenv(name);
  return set && std::strcmp(set, value) == 0;
}

// Everything the window's callbacks share; lives as long as the process.
struct WindowState {
  std::shared_ptr<Application> application;
  std::shared_ptr<Invoker> invoker;
  std::shared_ptr<ListenerTable> listeners = std::make_shared<ListenerTable>();
  WebKitWebView* view = nullptr;
  bool alive = true;          // false once the window is gone
  bool test_hooks = false;
  bool fail_scheme = false;   // test hook: every command-scheme request fails
  bool hook_started = false;
  std::atomic<int> scheme_calls{0}, message_calls{0};
};

void on_main(std::function<void()> task) {
  if (on_main_thread()) task();
  else post_to_main(std::move(task));
}

// Evaluates `script` in the page (from any thread).
void evaluate(WindowState* state, std::string script) {
  on_main([state, script = std::move(script)] {
    if (!state->alive) return;
    webkit_web_view_evaluate_javascript(state->view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
  });
}

// The push-token hand-over's view of the web view: evaluate and report the
// completion value when it is a text.
class WebViewEvaluator : public platform::ScriptEvaluator {
 public:
  explicit WebViewEvaluator(WindowState* state) : state_(state) {}
  void evaluate(const std::string& script, std::function<void(std::optional<std::string>)> done) override {
    auto* boxed = new std::function<void(std::optional<std::string>)>(std::move(done));
    webkit_web_view_evaluate_javascript(state_->view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, finished, boxed);
  }

 private:
  static void finished(GObject* view, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::function<void(std::optional<std::string>)>> done(
        static_cast<std::function<void(std::optional<std::string>)>*>(data));
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
    std::optional<std::string> text;
    if (value && jsc_value_is_string(value)) {
      gchar* chars = jsc_value_to_string(value);
      text = chars;
      g_free(chars);
    }
    if (value) g_object_unref(value);
    g_clear_error(&error);
    (*done)(std::move(text));
  }

  WindowState* state_;
};

// The launch-finished notification of this platform: the window and the
// setup step are done, so a push token (when the platform gives one) can be
// handed to the page.
void finish_launching(WindowState* state) {
  static auto* evaluator = new WebViewEvaluator(state);
  static auto source = platform::make_platform_token_source();
  platform::HandOverEnvironment env;
  env.find_web_view = [state]() -> platform::ScriptEvaluator* { return state->alive ? evaluator : nullptr; };
  env.after = [](std::chrono::milliseconds delay, std::function<void()> task) {
    post_to_main_after(static_cast<unsigned>(delay.count()), std::move(task));
  };
  env.console = [](const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  };
  platform::PushCatcher::did_finish_launching(*source, std::move(env));
}

using Headers = std::vector<std::pair<std::string, std::string>>;

void finish(WebKitURISchemeRequest* request, guint status, const std::string& type, const std::string& body,
            const Headers& headers) {
  GBytes* bytes = g_bytes_new(body.data(), body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(body.size()));
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  SoupMessageHeaders* fields = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // Headers given here replace the type set above: name it again, or a
  // style sheet sent with nosniff loses every rule.
  soup_message_headers_append(fields, "Content-Type", type.c_str());
  for (const auto& [name, value] : headers) soup_message_headers_append(fields, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response, fields);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

// The command scheme is another origin than the page: its answers must
// name the page's origin and expose the marker header.
Headers cors_headers() {
  return {{"Access-Control-Allow-Origin", kPageOrigin},
          {"Access-Control-Expose-Headers", std::string(kAnswerHeader)},
          {"Cache-Control", "no-store"}};
}

void finish_answer(WebKitURISchemeRequest* request, bool ok, const std::string& json_text) {
  Headers headers = cors_headers();
  headers.emplace_back(std::string(kAnswerHeader), ok ? "ok" : "error");
  finish(request, 200, "application/json", json_text, headers);
}

// Answers one command-scheme request once, from any thread.
std::shared_ptr<Resolver> scheme_resolver(WebKitURISchemeRequest* request) {
  auto* held = static_cast<WebKitURISchemeRequest*>(g_object_ref(request));
  return std::make_shared<OnceResolver>([held](bool ok, std::string text) {
    on_main([held, ok, text = std::move(text)] {
      finish_answer(held, ok, text);
      g_object_unref(held);
    });
  });
}

// Answers one script-message call by calling its callback in the page.
std::shared_ptr<Resolver> message_resolver(WindowState* state, uint32_t callback, uint32_t error) {
  return std::make_shared<OnceResolver>([state, callback, error](bool ok, std::string text) {
    evaluate(state, callback_script(ok ? callback : error, text));
  });
}

class WindowEventSink : public EventSink {
 public:
  explicit WindowEventSink(WindowState* state) : state_(state) {}
  void deliver(const std::string& event, const std::string& payload_json) override {
    // The listeners of this moment: one registered later does not get it.
    std::string script = build_event_script(event, payload_json, state_->listeners->listeners_of(event),
                                            kCallbackFunction);
    if (!script.empty()) evaluate(state_, std::move(script));
  }

 private:
  WindowState* state_;
};

std::string read_body(WebKitURISchemeRequest* request) {
  std::string body;
  GInputStream* in = webkit_uri_scheme_request_get_http_body(request);
  if (!in) return body;
  char buffer[65536];
  gssize n;
  while ((n = g_input_stream_read(in, buffer, sizeof buffer, nullptr, nullptr)) > 0) body.append(buffer, n);
  g_object_unref(in);
  return body;
}

std::string origin_of(const char* uri) {
  if (!uri) return {};
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  if (!parsed) return {};
  std::string origin = std::string(g_uri_get_scheme(parsed)) + "://" + (g_uri_get_host(parsed) ? g_uri_get_host(parsed) : "");
  if (g_uri_get_port(parsed) != -1) origin += ":" + std::to_string(g_uri_get_port(parsed));
  g_uri_unref(parsed);
  return origin;
}

void on_asset_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* state = static_cast<WindowState*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  auto served = config::serve_asset(*state->application->context, path ? path : "/");
  if (!served) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  Headers headers = {{"X-Content-Type-Options", "nosniff"}};
  if (served->content_security_policy) headers.emplace_back("Content-Security-Policy", *served->content_security_policy);
  finish(request, 200, served->mime_type, served->bytes, headers);
}

void on_ipc_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* state = static_cast<WindowState*>(data);
  state->scheme_calls++;
  if (state->fail_scheme) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "the command scheme is switched off");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  SoupMessageHeaders* fields = webkit_uri_scheme_request_get_http_headers(request);
  auto header = [&](std::string_view name) -> std::string {
    const char* value = fields ? soup_message_headers_get_one(fields, std::string(name).c_str()) : nullptr;
    return value ? value : "";
  };
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  if (method && std::strcmp(method, "OPTIONS") == 0) {
    Headers headers = cors_headers();
    headers.emplace_back("Access-Control-Allow-Methods", "POST");
    headers.emplace_back("Access-Control-Allow-Headers", "Content-Type, " + std::string(kCallbackHeader) + ", " +
                                                             std::string(kErrorHeader) + ", " + std::string(kKeyHeader));
    return finish(request, 204, "text/plain", "", headers);
  }
  if (!method || std::strcmp(method, "POST") != 0)
    return finish_answer(request, false, error_value("commands are sent as POST requests"));

  const char* path = webkit_uri_scheme_request_get_path(request);
  std::string_view name = path ? path : "";
  if (name.starts_with("/")) name.remove_prefix(1);
  PageCall call;
  call.command = percent_decode(name);
  read_call_arguments(call, header("Content-Type"), read_body(request));
  call.key = header(kKeyHeader);
  // The engine sets Origin on this cross-origin request; the page cannot.
  call.caller.origin = header("Origin");
  call.listeners = state->listeners;
  call.resolver = scheme_resolver(request);
  state->invoker->invoke(std::move(call));
}

// The script-message channel: {cmd, callback, error, payload, key} as JSON.
void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* state = static_cast<WindowState*>(data);
  state->message_calls++;
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  std::optional<json> message;
  if (jsc_value_is_string(value)) {
    char* text = jsc_value_to_string(value);
    message = parse_json(text);
    g_free(text);
  }
  auto field = [&](const char* key) -> const json* {
    if (!message || !message->is_object() || !message->contains(key)) return nullptr;
    return &(*message)[key];
  };
  const json *cmd = field("cmd"), *callback = field("callback"), *error = field("error"), *key = field("key");
  if (!cmd || !cmd->is_string() || !callback || !callback->is_number_unsigned() || !error ||
      !error->is_number_unsigned() || !key || !key->is_string()) {
    std::fprintf(stderr, "🛑 [Core] Dropped a malformed message on the channel \"ipc\"\n");
    return;
  }
  PageCall call;
  call.command = cmd->get<std::string>();
  if (const json* payload = field("payload")) call.args = *payload;
  else call.args = json::object();
  call.key = key->get<std::string>();
  // This channel names no frame; the key shows it came from the page's bridge.
  call.caller.origin = origin_of(webkit_web_view_get_uri(state->view));
  call.listeners = state->listeners;
  call.resolver = message_resolver(state, callback->get<uint32_t>(), error->get<uint32_t>());
  state->invoker->invoke(std::move(call));
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* state = static_cast<WindowState*>(data);
  // A new document: the old page's listeners went with it.
  if (event == WEBKIT_LOAD_COMMITTED) state->listeners->clear();
  if (event == WEBKIT_LOAD_FINISHED && state->test_hooks && !state->hook_started) {
    state->hook_started = true;
    run_window_test_hook(state->view, [state] {
      return "{\"scheme_calls\":" + std::to_string(state->scheme_calls.load()) +
             ",\"message_calls\":" + std::to_string(state->message_calls.load()) + "}";
    });
  }
}

void on_destroy(GtkWidget*, gpointer data) {
  static_cast<WindowState*>(data)->alive = false;
  gtk_main_quit();
}

gboolean quit_main(gpointer) {
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

class WindowBackend : public Backend {
 public:
  int run(std::shared_ptr<Application> application) override {
    mark_main_thread();
    if (!gtk_init_check(nullptr, nullptr)) {
      std::fprintf(stderr, "Failed to setup app: cannot open a display for window \"main\"\n");
      return 1;
    }
    auto* state = new WindowState();  // lives for the process
    state->application = application;
    state->invoker = make_app_invoker(application);
    state->test_hooks = env_is("QUELLSTONE_TEST_HOOKS", "1");
    state->fail_scheme = state->test_hooks && env_is("QUELLSTONE_TEST_FAIL_SCHEME", "1");
    const WindowConfig& config = application->context->window;
    application->app->set_page_origin(kPageOrigin);

    WebKitWebContext* context = webkit_web_context_get_default();
    webkit_web_context_register_uri_scheme(context, "app", on_asset_request, state, nullptr);
    webkit_web_context_register_uri_scheme(context, "ipc", on_ipc_request, state, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    for (const char* scheme : {"app", "ipc"}) {
      webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
      webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
    }

    // The start values and the plug-ins' scripts run before the page's own,
    // as a user script, which the page's policy does not govern.
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    PageStart start{"window", state->invoker->launch_key(), "", "ipc://localhost/", "", page_deployment()};
    std::string scripts = page_scripts(start, application->plugins);
    // Only the application's own page gets them: the key must not reach a
    // page the web view may have been sent to.
    const char* const own_page[] = {"app://localhost/*", nullptr};
    WebKitUserScript* script = webkit_user_script_new(scripts.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, own_page, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
    g_signal_connect(content, "script-message-received::ipc", G_CALLBACK(on_script_message), state);
    webkit_user_content_manager_register_script_message_handler(content, "ipc");

    state->view = WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
    WebKitSettings* settings = webkit_web_view_get_settings(state->view);
    webkit_settings_set_user_agent(settings, config.user_agent.c_str());
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, state->test_hooks);
    g_signal_connect(state->view, "load-changed", G_CALLBACK(on_load_changed), state);
    application->app->events().add_sink(std::make_shared<WindowEventSink>(state));

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), config.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), static_cast<int>(config.width), static_cast<int>(config.height));
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(state->view));
    g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), state);
    gtk_widget_show_all(window);
    webkit_web_view_load_uri(state->view, kStartPage);

    // The page has begun to load; its requests wait until setup is done.
    if (auto set_up = application->setup(application->app); !set_up) {
      std::fprintf(stderr, "Failed to setup app: %s\n", set_up.error().c_str());
      return 1;
    }
    finish_launching(state);
    g_unix_signal_add(SIGTERM, quit_main, nullptr);
    g_unix_signal_add(SIGINT, quit_main, nullptr);
    gtk_main();
    return 0;
  }
};

}  // namespace

std::unique_ptr<Backend> make_window_backend() { return std::make_unique<WindowBackend>(); }

}  // namespace quell::shell
