/*
 * Reads the OAuth client file and the stored tokens, then answers token requests from those tokens
 * alone. The small JSON readers stop at the first wrong member and return its error text, which
 * their callers pass upwards, so a result is either complete or an error. Authorizer::token
 * searches the loaded entries; when none fits, it offers a sign-in address to the delegate and
 * reports a failure.
 */
#include "calendar_availability/authorizer.h"

#include <algorithm>
#include <cerrno>

#include "calendar_availability/private_files.h"
#include "common/http_client.h"
#include "common/json.h"
#include "common/json_reading.h"
#include "common/reader_text.h"

namespace quell::calendar {

namespace {

// A required string member of the client object.
Outcome<std::string> required_text(const json& client, const char* key) {
  auto it = client.find(key);
  // A missing member and one of the wrong type give different texts; null counts as the wrong type
  // here.
  if (it == client.end()) return fail(std::string("missing field `") + key + "`");
  if (!it->is_string()) return fail(reader_text::invalid_type(*it, "a string"));
  return it->get<std::string>();
}

Outcome<std::vector<std::string>> text_list(const json& value) {
  if (!value.is_array()) return fail(reader_text::invalid_type(value, "a sequence"));
  std::vector<std::string> out;
  for (const auto& item : value) {
    // One item that is not a string fails the whole list; an empty array gives an empty list.
    if (!item.is_string()) return fail(reader_text::invalid_type(item, "a string"));
    out.push_back(item.get<std::string>());
  }
  return out;
}

Outcome<ApplicationSecret> read_client(const json& client) {
  if (!client.is_object()) return fail(reader_text::invalid_type(client, "an object"));
  ApplicationSecret secret;
  // Pairs each key with the field it fills. The order decides which error is reported: with
  // client_id and token_uri both missing, the text names client_id.
  for (auto [key, out] : {std::pair{"client_id", &secret.client_id}, std::pair{"client_secret", &secret.client_secret},
                          std::pair{"token_uri", &secret.token_uri}}) {
    auto text = required_text(client, key);
    if (!text) return fail(text.error());
    *out = *text;
  }
  auto uris = client.find("redirect_uris");
  // The member is required, but its list may be empty; sign_in_address allows for that.
  if (uris == client.end()) return fail("missing field `redirect_uris`");
  auto list = text_list(*uris);
  if (!list) return fail(list.error());
  secret.redirect_uris = *list;
  // Optional: when absent, the field keeps the value ApplicationSecret starts with. A null is
  // refused, unlike the members inside a token.
  if (auto auth = client.find("auth_uri"); auth != client.end()) {
    if (!auth->is_string()) return fail(reader_text::invalid_type(*auth, "a string"));
    secret.auth_uri = auth->get<std::string>();
  }
  return secret;
}

// A text member inside `token`: absent or null counts as empty.
Outcome<std::string> token_text(const json& token, const char* key) {
  auto it = token.find(key);
  if (it == token.end() || it->is_null()) return std::string();
  if (!it->is_string()) return fail(reader_text::invalid_type(*it, "a string"));
  return it->get<std::string>();
}

Outcome<TokenEntry> read_entry(const json& value) {
  if (!value.is_object()) return fail(reader_text::invalid_type(value, "an object"));
  TokenEntry entry;
  // Absent or null scopes leave the list empty, and such an entry can serve only a request that
  // asks for no scopes.
  if (auto scopes = value.find("scopes"); scopes != value.end() && !scopes->is_null()) {
    auto list = text_list(*scopes);
    if (!list) return fail(list.error());
    entry.scopes = *list;
  }
  // Without a token object the entry is still kept, with the token texts it started with.
  if (auto token = value.find("token"); token != value.end() && !token->is_null()) {
    if (!token->is_object()) return fail(reader_text::invalid_type(*token, "an object"));
    auto access = token_text(*token, "access_token");
    if (!access) return fail(access.error());
    auto refresh = token_text(*token, "refresh_token");
    if (!refresh) return fail(refresh.error());
    entry.access_token = *access;
    entry.refresh_token = *refresh;
  }
  return entry;
}

}  // namespace

Outcome<ApplicationSecret> parse_application_secret(std::string_view text) {
  auto doc = parse_json_located(text);
  if (!doc) return fail("Bad application secret: " + doc.error());
  if (doc->is_object()) {
    // "web" is tried first and settles the result: if it is present but malformed, its error is
    // returned and "installed" is not tried.
    for (const char* kind : {"web", "installed"}) {
      if (auto it = doc->find(kind); it != doc->end()) {
        auto secret = read_client(*it);
        if (!secret) return fail("Bad application secret: " + secret.error());
        return secret;
      }
    }
  }
  return fail("Unknown application secret format");
}

Outcome<std::vector<TokenEntry>> load_token_store(const std::string& path) {
  auto text = read_file_text(path);
  if (!text) {
    // A store that does not exist yet counts as empty, while one that exists but cannot be read is
    // an error. Existence is checked only after the read has failed.
    if (!path_exists(path)) return std::vector<TokenEntry>{};
    return fail(text.error());
  }
  auto doc = parse_json_located(*text);
  if (!doc) return fail(doc.error());
  if (!doc->is_array()) return fail(reader_text::invalid_type(*doc, "a sequence"));
  std::vector<TokenEntry> entries;
  for (const auto& value : *doc) {
    auto entry = read_entry(value);
    // One malformed entry fails the whole load, so callers do not get a partial list.
    if (!entry) return fail(entry.error());
    entries.push_back(std::move(*entry));
  }
  return entries;
}

Status ExternalBrowserDelegate::present_user_url(const std::string&, bool) const {
  // Refuses whatever the address is, which makes token() fail when no stored entry fits.
  return fail(kInternalFlowDisabledText);
}

Outcome<std::string> Authorizer::token(const std::vector<std::string>& scopes) const {
  for (const auto& entry : entries_) {
    // Every requested scope must be in the same entry: one holding a and b serves a request for a,
    // but not one for a and c. The first fitting entry in store order wins, and an empty request
    // fits the first entry.
    bool serves = std::all_of(scopes.begin(), scopes.end(), [&](const std::string& scope) {
      return std::find(entry.scopes.begin(), entry.scopes.end(), scope) != entry.scopes.end();
    });
    if (serves) return entry.access_token;
  }
  // No sign-in runs here: the delegate's refusal ends the token request.
  Status shown = delegate_.present_user_url(sign_in_address(scopes), false);
  // Even a delegate that reports success yields no token, so the request fails with the fixed text
  // in that case.
  return fail(shown ? kInternalFlowDisabledText : shown.error());
}

std::string Authorizer::sign_in_address(const std::vector<std::string>& scopes) const {
  std::string joined;
  // Scopes a and b become "a b", joined before encoding so that they travel as one parameter.
  for (const auto& s : scopes) joined += (joined.empty() ? "" : " ") + s;
  const char* own = delegate_.redirect_uri();
  // The delegate's own address comes first, then the client's first registered one; with neither,
  // the parameter is left empty.
  std::string redirect = own ? own : (secret_.redirect_uris.empty() ? "" : secret_.redirect_uris.front());
  return secret_.auth_uri + "?scope=" + http::percent_encode(joined) + "&access_type=offline&redirect_uri=" +
         http::percent_encode(redirect) + "&response_type=code&client_id=" + http::percent_encode(secret_.client_id);
}

}  // namespace quell::calendar
