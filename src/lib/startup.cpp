/*
 * Turns the command line into launch options, assembles the application builder and builds the
 * configuration on a thread of its own. main parses the options first; run_app then takes the
 * builder from make_builder and the configuration from build_context_on_thread, and brings them
 * together in build. app_setup is registered here as a callback and leaves the video server's port
 * in the app's state for later commands.
 */
#include "lib/startup.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "lib/dispatch.h"
#include "lib/injected.h"
#include "lib/plugins.h"
#include "platform/url_opener.h"
#include "shell/runtime.h"
#include "upload/transfer_state.h"
#include "video_server/video_server.h"

namespace quell::lib {

Outcome<LaunchOptions> parse_launch_options(int argc, char** argv) {
  LaunchOptions options;
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    if (word == "--serve") {
      options.serve = true;
    } else if (word == "--port" && i + 1 < argc) {
      char* end = nullptr;
      long port = std::strtol(argv[++i], &end, 10);
      // strtol leaves end at the first character it could not read, so "80x" is refused; a number
      // too big for a long comes back as LONG_MAX and fails the range check.
      if (!end || *end || port < 0 || port > 65535) return Error{"--port takes a number from 0 to 65535"};
      options.serve_port = static_cast<uint16_t>(port);
    } else {
      // A --port with no word after it also lands here.
      return Error{"unknown argument: " + word + " (usage: quellstone [--serve [--port N]])"};
    }
  }
  return options;
}

shell::AppBuilder make_builder() {
  shell::AppBuilder builder;
  // The opener's way of opening a URL; also the fallback of open_app_url.
  builder.app()->set_opener(platform::open_with_default_handler);
  for (auto& plugin : make_plugins()) builder.plugin(std::move(plugin));
  builder.manage(upload::FtpState::create(), "FtpState");
  builder.manage(upload::UploadState::create(), "UploadState");
  builder.setup(app_setup);
  builder.invoke_handler([](shell::CommandRequest&& request) { return dispatch_command(std::move(request)); });
  return builder;
}

namespace {

struct ContextJob {
  const std::function<std::shared_ptr<const shell::AppContext>()>* make;
  std::shared_ptr<const shell::AppContext> result;
  bool failed = false;
};

void* run_context_job(void* arg) {
  auto* job = static_cast<ContextJob*>(arg);
  // An exception leaving the thread's start function would end the program through std::terminate,
  // so it becomes a flag for the joining thread.
  try {
    job->result = (*job->make)();
    if (!job->result) job->failed = true;
  } catch (...) {
    job->failed = true;
  }
  return nullptr;
}

}  // namespace

std::shared_ptr<const shell::AppContext> build_context_on_thread(
    const std::function<std::shared_ptr<const shell::AppContext>()>& make) {
  // The job lives in this stack frame and the new thread writes to it: the join must come before
  // job is read or the function returns.
  ContextJob job{&make, nullptr};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 8 * 1024 * 1024);
  pthread_t thread;
  int err = pthread_create(&thread, &attr, run_context_job, &job);
  pthread_attr_destroy(&attr);
  if (err != 0) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", std::strerror(err));
    std::abort();
  }
  pthread_setname_np(thread, "generate-context");
  pthread_join(thread, nullptr);
  if (job.failed) {
    std::fprintf(stderr, "failed to create the generated application configuration\n");
    std::exit(101);
  }
  return job.result;
}

Status app_setup(const shell::AppHandle& app) {
  shell::Runtime::get();
  video_server::VideoServerOptions options;
  options.allowed_origin = app->page_origin();
  if (auto dir = app->paths().app_config_dir()) options.protected_dir = *dir;
  uint16_t port = video_server::start_video_server(options);
  app->state().manage(std::make_shared<VideoServerPort>(VideoServerPort{port}));
  return {};
}

}  // namespace quell::lib
