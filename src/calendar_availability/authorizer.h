#pragma once
// The authorizer of calendar requests: it reads the client configuration
// and the stored tokens and hands a request the access token of the entry
// that serves its scopes. It never signs in, never renews a token and
// never writes token.json; renewal belongs to the web interface.
#include <string>
#include <string_view>
#include <vector>

#include "common/outcome.h"

namespace quell::calendar {

inline constexpr const char* kInternalFlowDisabledText = "Internal OAuth flow is disabled. Sign in from the application.";

struct ApplicationSecret {
  std::string client_id;
  std::string client_secret;
  std::string auth_uri;
  std::string token_uri;
  std::vector<std::string> redirect_uris;
};

// Reads a client configuration document (a `web` or an `installed`
// object). Fails with "Bad application secret: " and the JSON reader's
// message, or "Unknown application secret format".
Outcome<ApplicationSecret> parse_application_secret(std::string_view text);

// One entry of token.json as the authorizer reads it: other members are
// ignored, absent ones are empty.
struct TokenEntry {
  std::vector<std::string> scopes;
  std::string access_token;
  std::string refresh_token;
};

// The entries of the token store at `path`; a missing file holds none.
// Fails with the OS error text, or the JSON reader's message when the text
// is not a JSON array of entries.
Outcome<std::vector<TokenEntry>> load_token_store(const std::string& path);

// The sign-in delegate: the native core never runs a sign-in of its own,
// so presenting the sign-in address always fails.
struct ExternalBrowserDelegate {
  // No redirect address of its own (the authorizer keeps its default).
  const char* redirect_uri() const { return nullptr; }
  Status present_user_url(const std::string& url, bool need_code) const;
};

class Authorizer {
 public:
  Authorizer(ApplicationSecret secret, std::vector<TokenEntry> entries, ExternalBrowserDelegate delegate = {})
      : secret_(std::move(secret)), entries_(std::move(entries)), delegate_(delegate) {}

  // The access token of the first entry whose scopes hold every scope
  // asked for (exact texts). Without one the delegate is asked to present
  // the sign-in address, and its refusal is the answer.
  Outcome<std::string> token(const std::vector<std::string>& scopes) const;

 private:
  std::string sign_in_address(const std::vector<std::string>& scopes) const;

  ApplicationSecret secret_;
  std::vector<TokenEntry> entries_;
  ExternalBrowserDelegate delegate_;
};

}  // namespace quell::calendar
