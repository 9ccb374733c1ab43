/*
 * Checks start-up without running a backend: the order of registrations, the states a command
 * needs, the exit status and stack size of the configuration thread, the stored video port and the
 * launch words. Commands are sent with a RecordingResolver, which keeps the answer for the test to
 * read.
 */
#include "lib/startup.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "lib/dispatch.h"
#include "lib/injected.h"
#include "tests/support/recording_resolver.h"

namespace quell::lib {
namespace {

TEST(Startup, RegistersInTheFixedOrder) {
  auto builder = make_builder();
  EXPECT_EQ(builder.registrations(),
            (std::vector<std::string>{"plugin:auth-session", "plugin:os", "plugin:shell", "plugin:dialog",
                                      "plugin:opener", "plugin:store", "plugin:fs", "plugin:notification",
                                      "plugin:secure-storage", "state:FtpState", "state:UploadState", "setup", "handler"}));
}

TEST(Startup, ManagedStatesExistBeforeTheFirstCommand) {
  auto built = make_builder().build(std::make_shared<shell::AppContext>());
  ASSERT_TRUE(built.ok());
  auto app = (*built)->app;
  auto resolver = std::make_shared<testing::RecordingResolver>();
  // The test calls the handler directly and never calls app_setup itself: cancel_upload depends on
  // the states that make_builder registered.
  ASSERT_TRUE((*built)->handler(testing::make_request("cancel_upload", "{}", resolver, app)));
  EXPECT_EQ(resolver->text(), "null");
  EXPECT_EQ(app->state().try_get<upload::UploadState>()->session_counter->load(), 1u);
}

TEST(StartupDeathTest, AFailingConfigurationThreadExitsWith101) {
  // The exit happens in a child process, so this test run goes on; the text is matched against the
  // child's standard error.
  EXPECT_EXIT(build_context_on_thread([]() -> std::shared_ptr<const shell::AppContext> {
                throw std::runtime_error("bad configuration");
              }),
              ::testing::ExitedWithCode(101), "failed to create the generated application configuration");
}

TEST(Startup, TheConfigurationThreadHasAnEightMebibyteStack) {
  size_t stack = 0;
  build_context_on_thread([&] {
    // The thread reads its own attributes, which show the stack it really got; the join inside
    // build_context_on_thread makes stack ready to read afterwards.
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    return std::make_shared<const shell::AppContext>();
  });
  EXPECT_EQ(stack, 8u * 1024 * 1024);
}

TEST(Startup, SetupStoresTheVideoServerPortOnce) {
  auto app = std::make_shared<shell::App>();
  ASSERT_TRUE(app_setup(app).ok());
  uint16_t first = app->state().try_get<VideoServerPort>()->value;
  EXPECT_GT(first, 0);
  ASSERT_TRUE(app_setup(app).ok());
  auto resolver = std::make_shared<testing::RecordingResolver>();
  // After two setups the command must still answer with the port stored by the first.
  ASSERT_TRUE(dispatch_command(testing::make_request("get_video_server_port", "{}", resolver, app)));
  EXPECT_EQ(resolver->text(), std::to_string(first));
}

TEST(LaunchOptions, ReadsServeAndPort) {
  const char* argv1[] = {"quellstone", "--serve", "--port", "8123"};
  auto o = parse_launch_options(4, const_cast<char**>(argv1));
  ASSERT_TRUE(o.ok());
  EXPECT_TRUE(o->serve);
  EXPECT_EQ(o->serve_port, 8123);
  // 70000 is above 65535, the largest port a uint16_t can hold.
  const char* argv2[] = {"quellstone", "--port", "70000"};
  EXPECT_FALSE(parse_launch_options(3, const_cast<char**>(argv2)).ok());
  const char* argv3[] = {"quellstone", "--nope"};
  EXPECT_FALSE(parse_launch_options(2, const_cast<char**>(argv3)).ok());
}

}  // namespace
}  // namespace quell::lib
