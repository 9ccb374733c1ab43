/*
 * Makes a small certificate family by running the openssl command: first a CA, then two leaves
 * signed by it and one certificate signed by its own key. Files land in one temporary folder, and
 * a failing step throws. The CA must come first because signing reads its certificate and key from
 * that folder. The set is made on first use and shared afterwards.
 */
#include "tests/ftp/test_certificates.h"

#include <fstream>
#include <stdexcept>
#include <vector>

#include "tests/ftp/child_process.h"
#include "tests/support/temp_dir.h"

namespace quell::testing::ftp {

namespace {

void openssl(const std::string& dir, std::vector<std::string> args) {
  args.insert(args.begin(), "/usr/bin/openssl");
  // With the program path put in front, args[1] is the subcommand, such as "req", that the error
  // names.
  if (run_to_end(args, dir + "/openssl.log") != 0) {
    throw std::runtime_error("openssl " + args[1] + " failed; see " + dir + "/openssl.log");
  }
}

// -nodes leaves the key unencrypted, so a server can load it without asking for a passphrase.
const std::vector<std::string> kEcKey = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};

std::vector<std::string> with_key(std::vector<std::string> args) {
  args.insert(args.end(), kEcKey.begin(), kEcKey.end());
  return args;
}

// A leaf for `alt_names`, signed by the CA in `dir`.
CertificatePair signed_leaf(const std::string& dir, const std::string& name, const std::string& alt_names) {
  CertificatePair pair{dir + "/" + name + ".pem", dir + "/" + name + ".key"};
  std::string ext = dir + "/" + name + ".ext";
  // The temporary stream closes at the end of this statement, so the file is complete before
  // openssl reads it.
  std::ofstream(ext) << "subjectAltName=" << alt_names << "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n";
  openssl(dir, with_key({"req", "-keyout", pair.key, "-out", dir + "/" + name + ".csr", "-subj", "/CN=" + name}));
  // The extensions are given at signing, where they enter the certificate. The first leaf creates
  // the CA's serial file and the next one continues it.
  openssl(dir, {"x509", "-req", "-in", dir + "/" + name + ".csr", "-CA", dir + "/ca.pem", "-CAkey", dir + "/ca.key",
                "-CAcreateserial", "-days", "30", "-extfile", ext, "-out", pair.cert});
  return pair;
}

TestCertificates make(const std::string& dir) {
  TestCertificates made;
  made.ca_file = dir + "/ca.pem";
  openssl(dir, with_key({"req", "-x509", "-keyout", dir + "/ca.key", "-out", made.ca_file, "-days", "30", "-subj",
                         "/CN=Quellstone Test CA", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                         "keyUsage=critical,keyCertSign,cRLSign"}));
  made.server = signed_leaf(dir, "server", "IP:127.0.0.1,DNS:localhost");
  // Signed by the trusted CA like the server pair, so only the host name check can reject it.
  made.wrong_host = signed_leaf(dir, "wrong-host", "DNS:wrong.example,IP:192.0.2.1");
  made.self_signed = {dir + "/self.pem", dir + "/self.key"};
  openssl(dir, with_key({"req", "-x509", "-keyout", made.self_signed.key, "-out", made.self_signed.cert, "-days", "30",
                         "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost"}));
  return made;
}

}  // namespace

const TestCertificates& test_certificates() {
  // Declared before the certificates so that the folder exists when they are made and is destroyed
  // after them. If making them throws, the next call tries again in the same folder.
  static TempDir dir;
  static TestCertificates certificates = make(dir.path());
  return certificates;
}

}  // namespace quell::testing::ftp
