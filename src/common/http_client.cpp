/*
 * Performs blocking HTTPS requests through one libcurl handle per client, and builds the status
 * and percent-encoded texts that go with them. The constructor prepares libcurl for the whole
 * process and creates the handle; send() then clears the handle, sets every option again, runs the
 * transfer and returns either a Response or an error text. During the transfer libcurl calls back
 * into append_body for the answer and into add_extra_roots while it sets up TLS. A handle may
 * serve only one thread at a time, so calls on the same client must not overlap.
 */
#include "common/http_client.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdio>
#include <mutex>

namespace quell::http {

namespace {

// Answers larger than this are refused instead of filling memory.
constexpr size_t kMaxBody = 32u << 20;

void global_init() {
  static std::once_flag once;
  // Clients may first be made on several threads at once; call_once makes the others wait until
  // libcurl is ready.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// libcurl delivers the body in pieces and calls this for each one. Returning a number other than
// the size of the piece makes it abort the transfer with a write error, so an oversized answer
// fails as a whole and is never handed on cut short. A body of exactly 33,554,432 bytes still
// passes; one byte more does not.
size_t append_body(char* data, size_t size, size_t count, void* user) {
  auto* body = static_cast<std::string*>(user);
  size_t n = size * count;
  if (body->size() + n > kMaxBody) return 0;
  body->append(data, n);
  return n;
}

// Adds the roots of the extra CA file to the store that already holds the
// system roots.
CURLcode add_extra_roots(CURL*, void* ssl_ctx, void* user) {
  const auto* file = static_cast<const std::string*>(user);
  FILE* in = std::fopen(file->c_str(), "r");
  if (!in) return CURLE_SSL_CACERT_BADFILE;
  // The store is borrowed from the context, which keeps ownership, so it is not freed here.
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_ctx));
  int added = 0;
  // Null ends the loop, both at the end of the file and at a block that cannot be read; the roots
  // added before it stay in the store.
  while (X509* cert = PEM_read_X509(in, nullptr, nullptr, nullptr)) {
    X509_STORE_add_cert(store, cert);  // a root already present is kept once
    // The store holds its own reference, so this one has to be released.
    X509_free(cert);
    ++added;
  }
  std::fclose(in);
  // Reaching the end of the file leaves a "no start line" error in this thread's OpenSSL queue,
  // where later TLS calls could take it for a failure of their own.
  ERR_clear_error();
  // A file that yields no certificate fails the transfer, so a wrong path or an empty file does
  // not pass unnoticed.
  return added > 0 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

// Rounds up to whole seconds: 1000 ms gives 1, 1001 ms gives 2. The minimum is 1 because libcurl
// takes a low-speed time of 0 as "no limit", which would switch the stall check off.
long whole_seconds(std::chrono::milliseconds ms) {
  long s = static_cast<long>((ms.count() + 999) / 1000);
  return s < 1 ? 1 : s;
}

}  // namespace

Client::Client(ClientOptions options) : options_(std::move(options)) {
  global_init();
  // May be null on failure; a constructor has no result to report that with, so send() checks it.
  handle_ = curl_easy_init();
}

Client::~Client() {
  if (handle_) curl_easy_cleanup(static_cast<CURL*>(handle_));
}

// Fails only when the transfer itself fails. An HTTP error such as 404 comes back as a Response,
// and the caller has to look at its status.
Outcome<Response> Client::send(const Request& request) {
  auto* curl = static_cast<CURL*>(handle_);
  if (!curl) return fail("could not create an HTTP client");
  // A reset keeps this client's open connections but no earlier request's
  // settings.
  curl_easy_reset(curl);

  Response response;
  // libcurl writes its detailed message here during the transfer; it stays empty when there is
  // none.
  char detail[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
  // Keeps libcurl from using signals for its time-outs, which is unsafe in a program with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  // Redirects have their own protocol list; an https address that redirects to http fails here
  // instead of being followed in the clear.
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  // A moved calendar request goes to the new address with its body.
  curl_easy_setopt(curl, CURLOPT_POSTREDIR, static_cast<long>(CURL_REDIR_POST_301 | CURL_REDIR_POST_302));
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  // 2 demands that the certificate names the host in the URL; a valid chain alone is not enough.
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.timeouts.connect.count()));
  // Together these two options form the stall check. No limit is set on the total time, so a long
  // answer that keeps moving is not cut off.
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, whole_seconds(options_.timeouts.stall));
  if (!options_.extra_ca_file.empty()) {
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, add_extra_roots);
    // libcurl keeps only the pointer. It stays good because options_ lives as long as the handle
    // and a Client cannot be copied.
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &options_.extra_ca_file);
  }
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response.body);

  // Replaces just the method word of the request, on redirects too; whether a body is sent is
  // decided by the options below.
  if (request.method != "GET") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  if (request.has_body) {
    // The explicit size lets a body contain zero bytes; without it libcurl would measure the body
    // with strlen. The cast matters because the option is read as a curl_off_t from variable
    // arguments.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    // The body is not copied, so `request` must stay unchanged until the transfer ends.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
  }
  curl_slist* headers = nullptr;
  // Each append copies the text and returns the head of the list. The list itself is not copied by
  // the handle, so it can be freed only after the transfer.
  for (const auto& h : request.headers) headers = curl_slist_append(headers, h.c_str());
  // A body goes out whole, without waiting for "100 Continue".
  if (request.has_body) headers = curl_slist_append(headers, "Expect:");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

  CURLcode rc = curl_easy_perform(curl);
  curl_slist_free_all(headers);
  // `detail` ends with this call but the handle lives on, so the handle must not keep pointing at
  // it.
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
  if (rc != CURLE_OK) {
    std::string text = curl_easy_strerror(rc);
    std::string more = detail;
    while (!more.empty() && (more.back() == '\n' || more.back() == '\r')) more.pop_back();
    // Adds the detail to the general text, as in "Timeout was reached: <detail>", unless it is
    // missing or says the same.
    if (!more.empty() && more != text) text += ": " + more;
    // Belt and braces: the query (keys, addresses) never reaches a text.
    if (auto q = request.url.find('?'); q != std::string::npos && q + 1 < request.url.size()) {
      // Never empty here: a URL ending in "?" is ruled out above, since an empty query would be
      // found at every position and the loop below would not end.
      std::string query = request.url.substr(q + 1);
      for (size_t at; (at = text.find(query)) != std::string::npos;) text.replace(at, query.size(), "…");
    }
    return fail(text);
  }
  // After redirects this is the status of the last answer.
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
  return response;
}

std::string status_text(long code) {
  const char* reason = nullptr;
  switch (code) {
    case 100: reason = "Continue"; break;
    case 101: reason = "Switching Protocols"; break;
    case 102: reason = "Processing"; break;
    case 103: reason = "Early Hints"; break;
    case 200: reason = "OK"; break;
    case 201: reason = "Created"; break;
    case 202: reason = "Accepted"; break;
    case 203: reason = "Non-Authoritative Information"; break;
    case 204: reason = "No Content"; break;
    case 205: reason = "Reset Content"; break;
    case 206: reason = "Partial Content"; break;
    case 207: reason = "Multi-Status"; break;
    case 208: reason = "Already Reported"; break;
    case 226: reason = "IM Used"; break;
    case 300: reason = "Multiple Choices"; break;
    case 301: reason = "Moved Permanently"; break;
    case 302: reason = "Found"; break;
    case 303: reason = "See Other"; break;
    case 304: reason = "Not Modified"; break;
    case 305: reason = "Use Proxy"; break;
    case 307: reason = "Temporary Redirect"; break;
    case 308: reason = "Permanent Redirect"; break;
    case 400: reason = "Bad Request"; break;
    case 401: reason = "Unauthorized"; break;
    case 402: reason = "Payment Required"; break;
    case 403: reason = "Forbidden"; break;
    case 404: reason = "Not Found"; break;
    case 405: reason = "Method Not Allowed"; break;
    case 406: reason = "Not Acceptable"; break;
    case 407: reason = "Proxy Authentication Required"; break;
    case 408: reason = "Request Timeout"; break;
    case 409: reason = "Conflict"; break;
    case 410: reason = "Gone"; break;
    case 411: reason = "Length Required"; break;
    case 412: reason = "Precondition Failed"; break;
    case 413: reason = "Payload Too Large"; break;
    case 414: reason = "URI Too Long"; break;
    case 415: reason = "Unsupported Media Type"; break;
    case 416: reason = "Range Not Satisfiable"; break;
    case 417: reason = "Expectation Failed"; break;
    case 418: reason = "I'm a teapot"; break;
    case 421: reason = "Misdirected Request"; break;
    case 422: reason = "Unprocessable Entity"; break;
    case 423: reason = "Locked"; break;
    case 424: reason = "Failed Dependency"; break;
    case 426: reason = "Upgrade Required"; break;
    case 428: reason = "Precondition Required"; break;
    case 429: reason = "Too Many Requests"; break;
    case 431: reason = "Request Header Fields Too Large"; break;
    case 451: reason = "Unavailable For Legal Reasons"; break;
    case 500: reason = "Internal Server Error"; break;
    case 501: reason = "Not Implemented"; break;
    case 502: reason = "Bad Gateway"; break;
    case 503: reason = "Service Unavailable"; break;
    case 504: reason = "Gateway Timeout"; break;
    case 505: reason = "HTTP Version Not Supported"; break;
    case 506: reason = "Variant Also Negotiates"; break;
    case 507: reason = "Insufficient Storage"; break;
    case 508: reason = "Loop Detected"; break;
    case 510: reason = "Not Extended"; break;
    case 511: reason = "Network Authentication Required"; break;
  }
  char code_text[16];
  // Pads to three digits, so 99 becomes "099"; longer codes keep all their digits.
  std::snprintf(code_text, sizeof code_text, "%03ld", code);
  return std::string(code_text) + " " + (reason ? reason : "<unknown status code>");
}

std::string percent_encode(std::string_view bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Room for the worst case, in which every byte becomes three characters.
  out.reserve(bytes.size() * 3);
  // Unsigned, so that c >> 4 stays within 0 to 15 as an index: 0xC3 gives "%C3", while a negative
  // char would index outside the table.
  for (unsigned char c : bytes) {
    bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace quell::http
