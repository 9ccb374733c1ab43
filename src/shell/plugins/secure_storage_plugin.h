#pragma once
// The "secure-storage" plug-in: keeps secrets the page must remember (the
// FTP password of the upload screen) in the desktop's secret service,
// never in local storage or a plain file.
//
// Page calls (all on the blocking pool):
//   "plugin:secure-storage|save" {account, password} → null
//   "plugin:secure-storage|read" {account} → the password, or null
//   "plugin:secure-storage|delete" {account} → null (also when none is kept)
// `account` names the secret (the upload screen uses "ftp:<user>@<host>").
// Failures reject with "secure storage failed: <reason>"; the secret itself
// never appears in a text.
//
// In window mode the secrets live in the Secret Service (libsecret) under
// the schema "com.quell.stone.Secret" with the attribute "account". With
// QUELLSTONE_SECRET_BACKEND=memory they are kept in memory for the run only
// (the tests, serve mode without a session bus).
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "common/outcome.h"
#include "shell/plugin.h"

namespace quell::shell::plugins {

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  virtual Status save(const std::string& account, const std::string& secret) = 0;
  virtual Outcome<std::optional<std::string>> read(const std::string& account) = 0;
  virtual Status remove(const std::string& account) = 0;
};

class MemorySecretStore : public SecretStore {
 public:
  Status save(const std::string& account, const std::string& secret) override;
  Outcome<std::optional<std::string>> read(const std::string& account) override;
  Status remove(const std::string& account) override;

 private:
  std::mutex mu_;
  std::map<std::string, std::string> secrets_;
};

std::unique_ptr<SecretStore> make_libsecret_store();

// The memory store when QUELLSTONE_SECRET_BACKEND is "memory", else libsecret.
std::unique_ptr<SecretStore> make_secret_store();

class SecureStoragePlugin : public Plugin {
 public:
  explicit SecureStoragePlugin(std::unique_ptr<SecretStore> store = make_secret_store()) : store_(std::move(store)) {}
  std::string_view id() const override { return "secure-storage"; }
  void handle(std::string_view command, CommandRequest&& request) override;

 private:
  std::shared_ptr<SecretStore> store_;
};

}  // namespace quell::shell::plugins
