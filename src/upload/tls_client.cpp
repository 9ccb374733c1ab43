#include "upload/tls_client.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <iterator>

namespace quell::upload {

namespace {

bool is_ip_literal(const std::string& host) {
  unsigned char buf[sizeof(in6_addr)];
  return inet_pton(AF_INET, host.c_str(), buf) == 1 || inet_pton(AF_INET6, host.c_str(), buf) == 1;
}

std::string drain_error_queue() {
  std::string text;
  while (unsigned long code = ERR_get_error()) {
    char buf[256];
    ERR_error_string_n(code, buf, sizeof buf);
    if (!text.empty()) text += "; ";
    text += buf;
  }
  return text;
}

int tickets_index() {
  static int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
  return index;
}

int keep_new_session(SSL* ssl, SSL_SESSION* session) {
  auto* tickets = static_cast<SessionTickets*>(SSL_get_ex_data(ssl, tickets_index()));
  if (!tickets || !SSL_SESSION_is_resumable(session)) return 0;
  tickets->add(session);
  return 1;
}

constexpr const char* kSuites = "TLS_AES_128_GCM_SHA256:TLS_AES_256_GCM_SHA384:TLS_CHACHA20_POLY1305_SHA256";
constexpr const char* kTls12Ciphers = "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:DEFAULT";

// The library's own choice of groups, in its order.
constexpr int kGroups[] = {NID_X25519,    NID_X9_62_prime256v1, NID_X448,      NID_secp521r1, NID_secp384r1,
                           NID_ffdhe2048, NID_ffdhe3072,        NID_ffdhe4096, NID_ffdhe6144, NID_ffdhe8192};

// The TLS 1.3 client sends a key share for its first group only. A server
// that takes another (one limited to P-256, say) asks again with a
// HelloRetryRequest: one more round trip and key for every data
// connection. Moving the group the control connection settled on to the
// front saves that; the list itself stays the same.
void offer_group_first(SSL* ssl, int group) {
  auto found = std::find(std::begin(kGroups), std::end(kGroups), group);
  if (group == 0 || found == std::end(kGroups)) return;
  int groups[std::size(kGroups)];
  groups[0] = group;
  std::remove_copy(std::begin(kGroups), std::end(kGroups), groups + 1, group);
  SSL_set1_groups(ssl, groups, static_cast<long>(std::size(groups)));
}

}  // namespace

SessionTickets::~SessionTickets() {
  for (SSL_SESSION* s : sessions_) SSL_SESSION_free(s);
}

void SessionTickets::add(SSL_SESSION* session) {
  sessions_.push_back(session);
  // A long batch gets a ticket per data connection; a few spare are enough.
  while (sessions_.size() > 8) {
    SSL_SESSION_free(sessions_.front());
    sessions_.pop_front();
  }
}

SSL_SESSION* SessionTickets::take() {
  if (sessions_.empty()) return nullptr;
  SSL_SESSION* newest = sessions_.back();
  // The last one is lent, not given: a TLS 1.2 session serves many times.
  if (sessions_.size() == 1) {
    SSL_SESSION_up_ref(newest);
  } else {
    sessions_.pop_back();
  }
  return newest;
}

std::string tls_error_text(SSL* ssl) {
  std::string text = drain_error_queue();
  if (ssl) {
    long verify = SSL_get_verify_result(ssl);
    if (verify != X509_V_OK)
      return std::string("certificate verify failed (") + X509_verify_cert_error_string(verify) + ")";
  }
  return text.empty() ? "TLS failure" : text;
}

Outcome<std::shared_ptr<TlsClient>> TlsClient::create(const std::string& extra_ca_file, int max_version) {
  ERR_clear_error();
  SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
  if (!ctx) return fail("TLS setup failed: " + tls_error_text(nullptr));
  std::shared_ptr<TlsClient> client(new TlsClient(ctx));
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  if (max_version != 0 && SSL_CTX_set_max_proto_version(ctx, max_version) != 1) {
    return fail("TLS setup failed: " + tls_error_text(nullptr));
  }
  // AES-128-GCM first (the suite every TLS 1.3 peer has): a server that
  // follows the client's order spends less on each record than with
  // AES-256. The lists are otherwise the library's own.
  if (SSL_CTX_set_ciphersuites(ctx, kSuites) != 1 || SSL_CTX_set_cipher_list(ctx, kTls12Ciphers) != 1) {
    return fail("TLS setup failed: " + tls_error_text(nullptr));
  }
  SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
  // Data connections resume the control connection's session: every new
  // session goes to the tickets of the connection that received it.
  SSL_CTX_set_session_cache_mode(ctx, SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL_STORE);
  SSL_CTX_sess_set_new_cb(ctx, keep_new_session);
  if (SSL_CTX_set_default_verify_paths(ctx) != 1) {
    return fail("TLS setup failed: cannot load the system root certificates: " + tls_error_text(nullptr));
  }
  if (!extra_ca_file.empty() && SSL_CTX_load_verify_locations(ctx, extra_ca_file.c_str(), nullptr) != 1) {
    return fail("TLS setup failed: cannot load CA file " + extra_ca_file + ": " + tls_error_text(nullptr));
  }
  return client;
}

TlsClient::~TlsClient() { SSL_CTX_free(ctx_); }

Outcome<SSL*> TlsClient::new_connection(const std::string& host, SessionTickets* tickets) const {
  // An empty name would clear the host check instead of setting one.
  if (host.empty()) return fail("no host name to check the certificate against");
  ERR_clear_error();
  SSL* ssl = SSL_new(ctx_);
  if (!ssl) return fail(tls_error_text(nullptr));
  SSL_set_ex_data(ssl, tickets_index(), tickets);
  if (tickets) offer_group_first(ssl, tickets->key_share_group());
  X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
  bool ok;
  if (is_ip_literal(host)) {
    ok = X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) == 1;
  } else {
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    ok = X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size()) == 1 &&
         SSL_set_tlsext_host_name(ssl, host.c_str()) == 1;
  }
  if (!ok) {
    std::string text = "cannot check the certificate against host " + host + ": " + tls_error_text(nullptr);
    SSL_free(ssl);
    return fail(text);
  }
  return ssl;
}

}  // namespace quell::upload
