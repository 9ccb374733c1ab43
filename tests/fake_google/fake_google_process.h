#pragma once
// The fake Google and census servers for one test: started with a seed on
// a port the system picks, trusted through the test CA, stopped by process
// id when the object goes away.
#include <string>
#include <vector>

#include "common/json.h"
#include "tests/ftp/child_process.h"
#include "tests/ftp/test_certificates.h"
#include "tests/support/temp_dir.h"

namespace quell::testing {

class FakeGoogleServer {
 public:
  // `certificate` is the pair it presents (the test CA's 127.0.0.1 leaf by
  // default).
  explicit FakeGoogleServer(const json& seed,
                            ftp::CertificatePair certificate = ftp::test_certificates().server);

  uint16_t port() const { return port_; }
  // "https://127.0.0.1:<port>"
  std::string origin() const;
  // The test CA file that vouches for the fake's certificate.
  std::string ca_file() const { return ftp::test_certificates().ca_file; }

  // Every request received so far, oldest first: {method, target, path,
  // query, authorization, content_type, user_agent, body}.
  std::vector<json> requests() const;
  // The requests whose path ends with `suffix`.
  std::vector<json> requests_to(const std::string& suffix) const;

 private:
  TempDir dir_;
  std::unique_ptr<ftp::ChildProcess> process_;
  uint16_t port_ = 0;
};

}  // namespace quell::testing
