/*
 * Saves, reads and deletes secrets by account name for the page. The handler checks the arguments
 * first, then runs the store call on the blocking pool, because the libsecret calls used here
 * block until the service replies. Pool jobs can overlap, which is why the memory store locks
 * around its map.
 */
#include "shell/plugins/secure_storage_plugin.h"

#include <libsecret/secret.h>

#include <cstdlib>
#include <cstring>

#include "shell/plugins/plugin_call.h"

namespace quell::shell::plugins {
namespace {

// The schema name and the "account" attribute are what a lookup matches on, so changing either
// would hide secrets already saved. The entry with a null name ends the attribute list.
const SecretSchema* schema() {
  static const SecretSchema s = {"com.quell.stone.Secret",
                                 SECRET_SCHEMA_NONE,
                                 {{"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &s;
}

// Takes over `error` and frees it, after copying its message.
Error failure(GError* error) {
  std::string text = "secure storage failed: " + std::string(error ? error->message : "unknown error");
  g_clear_error(&error);
  return Error{text};
}

class LibsecretStore : public SecretStore {
 public:
  Status save(const std::string& account, const std::string& secret) override {
    GError* error = nullptr;
    std::string label = "Quellstone: " + account;
    // Saving under an account that already has a secret replaces it. The trailing nullptr ends the
    // list of attribute pairs.
    if (!secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr, &error,
                                    "account", account.c_str(), nullptr))
      return failure(error);
    return {};
  }

  Outcome<std::optional<std::string>> read(const std::string& account) override {
    GError* error = nullptr;
    gchar* secret = secret_password_lookup_sync(schema(), nullptr, &error, "account", account.c_str(), nullptr);
    // The lookup returns null both on failure and when nothing matches, so the error has to be
    // tested first.
    if (error) return failure(error);
    if (!secret) return std::optional<std::string>();
    std::optional<std::string> out(secret);
    secret_password_free(secret);
    return out;
  }

  Status remove(const std::string& account) override {
    GError* error = nullptr;
    secret_password_clear_sync(schema(), nullptr, &error, "account", account.c_str(), nullptr);
    // The call also returns false when nothing matched. Testing the error instead lets the
    // deletion of an unknown account succeed.
    if (error) return failure(error);
    return {};
  }
};

}  // namespace

Status MemorySecretStore::save(const std::string& account, const std::string& secret) {
  std::lock_guard lock(mu_);
  secrets_[account] = secret;
  return {};
}

Outcome<std::optional<std::string>> MemorySecretStore::read(const std::string& account) {
  std::lock_guard lock(mu_);
  auto it = secrets_.find(account);
  if (it == secrets_.end()) return std::optional<std::string>();
  return std::optional<std::string>(it->second);
}

Status MemorySecretStore::remove(const std::string& account) {
  std::lock_guard lock(mu_);
  secrets_.erase(account);
  return {};
}

std::unique_ptr<SecretStore> make_libsecret_store() { return std::make_unique<LibsecretStore>(); }

std::unique_ptr<SecretStore> make_secret_store() {
  const char* backend = std::getenv("QUELLSTONE_SECRET_BACKEND");
  if (backend && std::strcmp(backend, "memory") == 0) return std::make_unique<MemorySecretStore>();
  return make_libsecret_store();
}

void SecureStoragePlugin::handle(std::string_view command, CommandRequest&& request) {
  PluginCall call(command, std::move(request));
  if (command != "save" && command != "read" && command != "delete") return call.reject_unknown(id());
  std::string account, password;
  if (!call.string("account", account)) return call.reject_args();
  if (account.empty()) return call.reject("invalid args `account` for command `" + call.command() + "`: expected a name");
  // Only save reads the password, so read and delete work without that key.
  if (command == "save" && !call.string("password", password)) return call.reject_args();
  // The job may run after this method has returned: it shares ownership of the store and gets its
  // own copy of the command name, which arrives as a view.
  auto store = store_;
  std::string what(command);
  answer_from_pool(std::move(call), [store, what, account, password]() -> Outcome<Json> {
    if (what == "read") {
      auto secret = store->read(account);
      if (!secret) return Error{secret.error()};
      // An account without a secret gives null, while a saved empty password gives "".
      return *secret ? Json(**secret) : Json(nullptr);
    }
    Status st = what == "save" ? store->save(account, password) : store->remove(account);
    if (!st) return Error{st.error()};
    return Json(nullptr);
  });
}

}  // namespace quell::shell::plugins
