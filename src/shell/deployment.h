#pragma once
// Deployment values with no built-in value (OAuth client configuration,
// census key and addresses, notification server, FTP host, firm pages).
#include <string>

#include "common/json.h"

namespace quell::shell {

// The deployment values: the file named by QUELLSTONE_DEPLOYMENT when set
// and readable, else the file chosen at build time. Read once.
const json& deployment();

// One string value by key; empty when absent or not a string.
std::string deployment_text(const std::string& key);

// Replaces the values (tests).
void set_deployment_for_tests(json values);

}  // namespace quell::shell
