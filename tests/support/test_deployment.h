#pragma once
// Deployment values for one test, put back as they were when it ends.
#include "shell/deployment.h"

namespace quell::testing {

class TestDeployment {
 public:
  explicit TestDeployment(json values) : saved_(shell::deployment()) { shell::set_deployment_for_tests(std::move(values)); }
  ~TestDeployment() { shell::set_deployment_for_tests(saved_); }
  TestDeployment(const TestDeployment&) = delete;
  TestDeployment& operator=(const TestDeployment&) = delete;

 private:
  json saved_;
};

}  // namespace quell::testing
