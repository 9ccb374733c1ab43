#include "upload/tls_client.h"

#include <gtest/gtest.h>
#include <openssl/obj_mac.h>
#include <openssl/tls1.h>

#include <string>

namespace quell::upload {
namespace {

constexpr int kKeyShareExtension = 51;

// The group of the first key share in the client hello that a new
// connection sends, as its two-byte code (0 when there is none), read by
// a server object from the bytes the client wrote.
int first_key_share(int settled_group) {
  auto tls = TlsClient::create("");
  EXPECT_TRUE(tls.ok()) << tls.error();
  SessionTickets tickets;
  tickets.set_key_share_group(settled_group);
  auto made = (*tls)->new_connection("example.com", &tickets);
  EXPECT_TRUE(made.ok()) << made.error();
  SSL* client = *made;
  BIO* to_server = BIO_new(BIO_s_mem());
  SSL_set_bio(client, BIO_new(BIO_s_mem()), to_server);
  SSL_connect(client);  // writes its hello, then waits for an answer

  SSL_CTX* server_ctx = SSL_CTX_new(TLS_server_method());
  int group = 0;
  SSL_CTX_set_client_hello_cb(
      server_ctx,
      [](SSL* s, int*, void* arg) {
        const unsigned char* ext = nullptr;
        size_t len = 0;
        // client_shares length (2 bytes), then the first share's group.
        if (SSL_client_hello_get0_ext(s, kKeyShareExtension, &ext, &len) == 1 && len >= 4) {
          *static_cast<int*>(arg) = ext[2] << 8 | ext[3];
        }
        return 0;  // seen enough
      },
      &group);
  SSL* server = SSL_new(server_ctx);
  char* hello = nullptr;
  long size = BIO_get_mem_data(to_server, &hello);
  SSL_set_bio(server, BIO_new_mem_buf(hello, static_cast<int>(size)), BIO_new(BIO_s_mem()));
  SSL_accept(server);
  SSL_free(server);
  SSL_CTX_free(server_ctx);
  SSL_free(client);
  return group;
}

// A data connection sends its key share for the group the control
// connection settled on, so a server limited to that group needs no second
// hello (one round trip and one key less per file).
TEST(TlsClient, SendsTheKeyShareOfTheSettledGroup) {
  constexpr int kX25519 = 0x001d, kP256 = 0x0017, kX448 = 0x001e;
  EXPECT_EQ(first_key_share(0), kX25519);  // nothing settled: the library's first
  EXPECT_EQ(first_key_share(NID_X9_62_prime256v1), kP256);
  EXPECT_EQ(first_key_share(NID_X448), kX448);
  EXPECT_EQ(first_key_share(NID_sect163k1), kX25519);  // not one it offers: unchanged
}

TEST(TlsClient, CapsTheVersionWhenAsked) {
  EXPECT_TRUE(TlsClient::create("", TLS1_2_VERSION).ok());
  EXPECT_FALSE(TlsClient::create("", 0x7777).ok());
}

}  // namespace
}  // namespace quell::upload
