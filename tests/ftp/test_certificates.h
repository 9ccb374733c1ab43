#pragma once
// A test CA and server certificates, made once per test process with the
// openssl command in a temporary folder.
#include <string>

namespace quell::testing::ftp {

struct CertificatePair {
  std::string cert;
  std::string key;
};

struct TestCertificates {
  std::string ca_file;          // the CA the tests trust through their settings
  CertificatePair server;       // signed by the CA for 127.0.0.1 and localhost
  CertificatePair wrong_host;   // signed by the CA for another host
  CertificatePair self_signed;  // for 127.0.0.1, but no CA vouches for it
};

const TestCertificates& test_certificates();

}  // namespace quell::testing::ftp
