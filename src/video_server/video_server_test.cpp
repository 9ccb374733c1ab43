// The video server driven over real HTTP on loopback: a plain-socket client
// writes raw requests and reads the answers with Beast's parser.
#include "video_server/video_server.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <cctype>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <thread>
#include <vector>

#include "tests/support/raw_http_client.h"
#include "tests/support/temp_dir.h"

namespace quell::video_server {
namespace {

namespace http = boost::beast::http;
namespace fs = std::filesystem;

// The same instant twice, as a file time and as the HTTP date the server must give back; change
// both together.
constexpr std::time_t kModified = 1700000000;
constexpr const char* kModifiedText = "Tue, 14 Nov 2023 22:13:20 GMT";
constexpr const char* kVary = "origin, access-control-request-method, access-control-request-headers";
constexpr const char* kOrigin = "app://localhost";

// The path percent-encoded as a URI component, as the page sends it.
std::string uri_component(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char ch : text) {
    if (std::isalnum(ch) || std::strchr("-_.!~*'()", ch)) {
      out += static_cast<char>(ch);
    } else {
      out += '%';
      out += hex[ch >> 4];
      out += hex[ch & 15];
    }
  }
  return out;
}

// Byte i is i * 7 modulo 251, so byte 36 holds 252 - 251 = 1. The pattern repeats only every 251
// bytes, so a range taken from a slightly wrong offset differs from the expected one, which a file
// of equal bytes would hide.
std::string clip_bytes(size_t size) {
  std::string out(size, '\0');
  for (size_t i = 0; i < size; ++i) out[i] = static_cast<char>((i * 7) % 251);
  return out;
}

void set_mtime(const std::string& path, std::time_t when) {
  // The first entry is the access time, the second the modification time; zero nanoseconds match
  // an HTTP date, which has whole seconds only.
  struct timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// One server for the whole program (it lives as long as the process), with
// a media folder and a protected folder named through a link.
struct Served {
  // Must stay the first member: the paths below are built from it, and members are initialized in
  // the order they are declared.
  testing::TempDir root;
  std::string media = root / "media";
  std::string config = root / "config";
  std::string clip;
  std::string clip_content = clip_bytes(10000);
  uint16_t port = 0;

  Served() {
    clip = root.write("media/clip.mp4", clip_content);
    set_mtime(clip, kModified);
    root.write("config/token.json", "{\"refresh_token\":\"secret\"}");
    fs::create_directory_symlink(config, root / "config-link");
    VideoServerOptions options;
    options.allowed_origin = kOrigin;
    // The server gets the link while the tests also ask by the real path, so a match needs both
    // sides resolved to the same folder.
    options.protected_dir = root / "config-link";
    port = start_video_server(options);
  }
  std::string host() const { return "127.0.0.1:" + std::to_string(port); }
};

Served& served() {
  // Built on first use and shared by every test, so the port stays the same and files that one
  // test adds are still there for the next; names created as links or FIFOs must therefore be
  // unique across tests.
  static Served instance;
  return instance;
}

using testing::RawHttpClient;
using Response = testing::RawHttpClient::Response;

class Client : public RawHttpClient {
 public:
  // A default argument is evaluated at each call, so the first Client starts the server if nothing
  // has done so yet.
  explicit Client(uint16_t port = served().port) : RawHttpClient(port) {}
};

std::string request_text(const std::string& method, const std::string& target,
                         const std::vector<std::string>& headers = {}, bool with_host = true) {
  std::string out = method + " " + target + " HTTP/1.1\r\n";
  if (with_host) out += "Host: " + served().host() + "\r\n";
  for (const auto& h : headers) out += h + "\r\n";
  return out + "\r\n";
}

std::string stream_target(const std::string& path) { return "/stream?path=" + uri_component(path); }

std::string field(const Response& r, std::string_view name) {
  auto it = r.find(name);
  return it == r.end() ? std::string("<absent>") : std::string(it->value());
}

std::optional<Response> fetch(const std::string& method, const std::string& target,
                              const std::vector<std::string>& headers = {}) {
  // A connection of its own for each request, so no case depends on what the last one left behind.
  // The flag for HEAD says that no body follows, although Content-Length may announce one.
  Client client;
  return client.exchange(request_text(method, target, headers), method == "HEAD");
}

// One request and the answer it must get. Headers not listed in fields are not compared through
// the table, and an unset body skips the body check.
struct StatusCase {
  const char* name;
  std::string method;
  std::string target;
  std::vector<std::string> headers;
  unsigned status;
  std::map<std::string, std::string> fields;  // "<absent>" for a field that must be missing
  std::optional<std::string> body;
};

TEST(VideoServer, AnswersTheStatusTable) {
  Served& s = served();
  const std::string clip = stream_target(s.clip);
  const std::string& bytes = s.clip_content;
  const std::string earlier = "Mon, 13 Nov 2023 22:13:20 GMT";
  const std::string later = "Wed, 15 Nov 2023 22:13:20 GMT";
  const std::string dir = s.root / "media/folder.mp4";
  fs::create_directories(dir);
  std::string odd = s.root.write("media/notes.xyz", "abc");

  // Ranges count from zero and include both ends: 0-99 is 100 bytes, and in a file of 10000 bytes
  // both "9990-" and "-10" mean 9990-9999. An end past the file is cut to 9999, while a start past
  // it has nothing to send and gets 416 with the size. An unknown unit is ignored, so the whole
  // file comes with 200. If-Range keeps the range only while its date still matches; with the
  // earlier date the answer is again the whole file.
  const StatusCase cases[] = {
      {"whole file", "GET", clip, {}, 200,
       {{"Content-Type", "video/mp4"}, {"Content-Length", "10000"}, {"Accept-Ranges", "bytes"},
        {"Last-Modified", kModifiedText}, {"Content-Range", "<absent>"}},
       bytes},
      {"first hundred", "GET", clip, {"Range: bytes=0-99"}, 206,
       {{"Content-Range", "bytes 0-99/10000"}, {"Content-Length", "100"}, {"Content-Type", "video/mp4"}},
       bytes.substr(0, 100)},
      {"open end", "GET", clip, {"Range: bytes=9990-"}, 206, {{"Content-Range", "bytes 9990-9999/10000"}},
       bytes.substr(9990)},
      {"suffix", "GET", clip, {"Range: bytes=-10"}, 206, {{"Content-Range", "bytes 9990-9999/10000"}},
       bytes.substr(9990)},
      {"end past the file", "GET", clip, {"Range: bytes=9000-20000"}, 206,
       {{"Content-Range", "bytes 9000-9999/10000"}}, bytes.substr(9000)},
      {"outside the file", "GET", clip, {"Range: bytes=20000-30000"}, 416, {{"Content-Range", "bytes */10000"}},
       ""},
      {"several ranges", "GET", clip, {"Range: bytes=0-9,20-29"}, 416, {},
       "Cannot serve multipart range requests"},
      {"another unit", "GET", clip, {"Range: items=0-5"}, 200, {{"Content-Length", "10000"}}, bytes},
      {"not modified since", "GET", clip, {"If-Modified-Since: " + std::string(kModifiedText)}, 304,
       {{"Last-Modified", kModifiedText}}, ""},
      {"modified since", "GET", clip, {"If-Modified-Since: " + earlier}, 200, {}, bytes},
      {"changed since", "GET", clip, {"If-Unmodified-Since: " + earlier}, 412, {}, ""},
      {"unchanged since", "GET", clip, {"If-Unmodified-Since: " + later}, 200, {}, bytes},
      {"if-range holds", "GET", clip, {"Range: bytes=0-9", "If-Range: " + std::string(kModifiedText)}, 206,
       {{"Content-Range", "bytes 0-9/10000"}}, bytes.substr(0, 10)},
      {"if-range stale", "GET", clip, {"Range: bytes=0-9", "If-Range: " + earlier}, 200, {}, bytes},
      {"other keys ignored", "GET", "/stream?x=1&path=" + uri_component(s.clip) + "&y", {}, 200, {}, bytes},
      {"unknown extension", "GET", stream_target(odd), {}, 200, {{"Content-Type", "application/octet-stream"}},
       "abc"},
      {"no path", "GET", "/stream", {}, 400, {{"Content-Type", "text/plain; charset=utf-8"}},
       "Failed to deserialize query string: missing field `path`"},
      {"path twice", "GET", clip + "&path=%2Fetc", {}, 400, {},
       "Failed to deserialize query string: duplicate field `path`"},
      {"missing file", "GET", stream_target(s.media + "/none.mp4"), {}, 404, {{"Content-Length", "0"}}, ""},
      {"relative path", "GET", "/stream?path=" + uri_component("media/clip.mp4"), {}, 404, {}, ""},
      {"NUL in path", "GET", clip + "%00.txt", {}, 404, {}, ""},
      {"a folder", "GET", stream_target(dir), {}, 404, {}, ""},
      {"a file below a file", "GET", stream_target(s.clip + "/x"), {}, 404, {}, ""},
      {"other route", "GET", "/other", {}, 404, {{"Content-Length", "0"}}, ""},
      {"route prefix only", "GET", "/streamer?path=" + uri_component(s.clip), {}, 404, {}, ""},
      {"post", "POST", clip, {"Content-Length: 0"}, 405, {{"Allow", "GET,HEAD"}}, ""},
      {"options without preflight", "OPTIONS", clip, {}, 405, {}, ""},
      {"preflight", "OPTIONS", clip, {"Origin: app://localhost", "Access-Control-Request-Method: GET"}, 200,
       {{"Access-Control-Allow-Methods", "*"}, {"Access-Control-Allow-Headers", "*"},
        {"Access-Control-Allow-Origin", kOrigin}},
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = fetch(c.method, c.target, c.headers);
    ASSERT_TRUE(r) << "no complete answer";
    EXPECT_EQ(r->result_int(), c.status);
    // Checked for each row and not through fields: errors, the 405 and the preflight must carry it
    // as well.
    EXPECT_EQ(field(*r, "Vary"), kVary);
    for (const auto& [name, value] : c.fields) EXPECT_EQ(field(*r, name), value) << name;
    if (c.body) {
      EXPECT_EQ(r->body(), *c.body);
    }
  }
}

TEST(VideoServer, HeadAnswersLikeGetWithoutBodyAndTheConnectionStaysUsable) {
  Served& s = served();
  // One connection carries all five requests of this test, so a stray byte after one answer would
  // spoil the next.
  Client client;
  ASSERT_TRUE(client.connect());
  // Both requests in one write: a body after the HEAD answer would be read
  // as the start of the second answer.
  client.send(request_text("HEAD", stream_target(s.clip)) +
              request_text("GET", stream_target(s.clip), {"Range: bytes=10-19"}));
  // The argument tells the reader that the answer has no body; otherwise it would wait for the
  // 10000 bytes that Content-Length announces.
  auto head = client.read(true);
  ASSERT_TRUE(head);
  EXPECT_EQ(head->result_int(), 200u);
  EXPECT_EQ(field(*head, "Content-Length"), "10000");
  EXPECT_EQ(field(*head, "Content-Type"), "video/mp4");
  EXPECT_EQ(field(*head, "Last-Modified"), kModifiedText);
  auto get = client.read();
  ASSERT_TRUE(get);
  EXPECT_EQ(get->result_int(), 206u);
  EXPECT_EQ(get->body(), s.clip_content.substr(10, 10));

  // HEAD of a ranged and of a missing file: same status, still no body.
  client.send(request_text("HEAD", stream_target(s.clip), {"Range: bytes=0-99"}));
  auto ranged = client.read(true);
  ASSERT_TRUE(ranged);
  EXPECT_EQ(ranged->result_int(), 206u);
  EXPECT_EQ(field(*ranged, "Content-Length"), "100");
  // There is no path parameter here, so the 400 comes from the query; the same GET has a text
  // body, which HEAD must leave out.
  client.send(request_text("HEAD", "/stream"));
  auto bad = client.read(true);
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->result_int(), 400u);
  client.send(request_text("GET", stream_target(s.clip), {"Range: bytes=0-4"}));
  auto last = client.read();
  ASSERT_TRUE(last);
  EXPECT_EQ(last->body(), s.clip_content.substr(0, 5));
}

TEST(VideoServer, PlusIsASpaceAndEscapesAreUtf8) {
  Served& s = served();
  // Files exist for both readings of "+", so a wrong decoding shows up as the other file's text
  // and not just as a 404.
  s.root.write("media/a+b.mp4", "plus");
  s.root.write("media/a b.mp4", "space");
  s.root.write("media/vid\xC3\xA9o.mp4", "accent");
  const std::pair<std::string, std::string> cases[] = {
      {"/stream?path=" + s.media + "/a+b.mp4", "space"},
      {"/stream?path=" + s.media + "/a%2Bb.mp4", "plus"},
      {"/stream?path=" + s.media + "/a%20b.mp4", "space"},
      {"/stream?path=" + s.media + "/vid%C3%A9o.mp4", "accent"},
  };
  for (const auto& [target, body] : cases) {
    SCOPED_TRACE(target);
    auto r = fetch("GET", target);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->result_int(), 200u);
    EXPECT_EQ(r->body(), body);
  }
}

TEST(VideoServer, AnswersOnlyTheLoopbackHostWithItsPort) {
  Served& s = served();
  const std::string port = std::to_string(s.port);
  // The host name is matched without regard to case, but the port must be there and be the bound
  // one. The wrong port is 1, or 2 should the server itself have been given 1. The empty row sends
  // no Host line at all.
  const std::pair<std::string, unsigned> cases[] = {
      {"Host: 127.0.0.1:" + port, 200},
      {"Host: localhost:" + port, 200},
      {"Host: LocalHost:" + port, 200},
      {"Host: attacker.example:" + port, 403},
      {"Host: 127.0.0.1", 403},
      {"Host: localhost", 403},
      {"Host: 127.0.0.1:" + std::to_string(s.port == 1 ? 2 : 1), 403},
      {"Host: 127.0.0.2:" + port, 403},
      {"", 403},
  };
  for (const auto& [host, status] : cases) {
    SCOPED_TRACE(host);
    Client client;
    std::string raw = "GET " + stream_target(s.clip) + " HTTP/1.1\r\n" + (host.empty() ? "" : host + "\r\n") +
                      "Origin: " + kOrigin + "\r\n\r\n";
    auto r = client.exchange(raw);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->result_int(), status);
    // The refusal passes through the CORS layer like any answer.
    EXPECT_EQ(field(*r, "Vary"), kVary);
    EXPECT_EQ(field(*r, "Access-Control-Allow-Origin"), kOrigin);
    if (status == 403) {
      EXPECT_EQ(r->body(), "");
    }
  }
  // A rebinding page's preflight is refused too.
  auto preflight = fetch("OPTIONS", "/stream", {"Access-Control-Request-Method: GET"});
  ASSERT_TRUE(preflight);
  EXPECT_EQ(preflight->result_int(), 200u);
  Client client;
  auto foreign = client.exchange("OPTIONS /stream HTTP/1.1\r\nHost: attacker.example:" + port +
                                 "\r\nAccess-Control-Request-Method: GET\r\n\r\n");
  ASSERT_TRUE(foreign);
  EXPECT_EQ(foreign->result_int(), 403u);
  EXPECT_EQ(field(*foreign, "Access-Control-Allow-Methods"), "<absent>");
}

TEST(VideoServer, AllowOriginNamesOnlyThePageOrigin) {
  Served& s = served();
  // The whole origin has to match: one that merely begins with the allowed text gets no header,
  // and neither does the literal "null".
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"Origin: app://localhost"}, kOrigin},
      {{"Origin: http://attacker.example"}, "<absent>"},
      {{"Origin: app://localhost.attacker.example"}, "<absent>"},
      {{"Origin: null"}, "<absent>"},
      {{}, "<absent>"},
  };
  for (const auto& [headers, allowed] : cases) {
    SCOPED_TRACE(headers.empty() ? "no origin" : headers[0]);
    // Each origin is tried on a file (200) and on a request without a path (400), so errors follow
    // the same rule.
    for (const std::string& target : {stream_target(s.clip), std::string("/stream")}) {
      auto r = fetch("GET", target, headers);
      ASSERT_TRUE(r);
      EXPECT_EQ(field(*r, "Access-Control-Allow-Origin"), allowed);
      EXPECT_EQ(field(*r, "Vary"), kVary);
    }
  }
}

TEST(VideoServer, NothingInsideTheProtectedFolderIsServed) {
  Served& s = served();
  // These links lie in the media folder but lead into the protected one, so comparing the path as
  // sent would let them through; the check has to use the resolved path.
  fs::create_symlink(s.config + "/token.json", s.media + "/token-link.mp4");
  fs::create_directory_symlink(s.config, s.media + "/cfg");
  s.root.write("config/nested/deeper/clip.mp4", "nested");
  // A sibling whose name merely begins like the protected folder's.
  std::string sibling = s.root.write("config-other/clip.mp4", "sibling");
  // The ".." rows come back to the protected folder: "media/../config/./nested/../token.json"
  // resolves to "config/token.json", which works only because nested was created above.
  const std::pair<std::string, unsigned> cases[] = {
      {s.config + "/token.json", 404},
      {s.root / "config-link/token.json", 404},
      {s.media + "/token-link.mp4", 404},
      {s.media + "/cfg/token.json", 404},
      {s.media + "/../config/token.json", 404},
      {s.media + "/cfg/nested/deeper/clip.mp4", 404},
      {s.media + "/../config/./nested/../token.json", 404},
      {sibling, 200},
      {s.clip, 200},
  };
  for (const auto& [path, status] : cases) {
    SCOPED_TRACE(path);
    auto r = fetch("GET", stream_target(path));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->result_int(), status);
    if (status == 404) {
      EXPECT_EQ(r->body(), "");
      EXPECT_EQ(field(*r, "Vary"), kVary);
    }
  }
}

TEST(VideoServer, FifosAndDevicesAreRefusedWithoutWaiting) {
  Served& s = served();
  std::string fifo = s.media + "/pipe.mp4";
  // A plain open of a FIFO for reading waits until some process opens it for writing, which none
  // does here.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, std::string("/dev/zero"), std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    auto started = std::chrono::steady_clock::now();
    auto r = fetch("GET", stream_target(path));
    ASSERT_TRUE(r) << "no answer: the server waited on the file";
    EXPECT_EQ(r->result_int(), 404u);
    EXPECT_EQ(r->body(), "");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
  }
  // The server still answers afterwards.
  auto r = fetch("GET", stream_target(s.clip), {"Range: bytes=0-0"});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->result_int(), 206u);
}

size_t open_descriptors() {
  size_t count = 0;
  // The server runs in this same process, so its sockets and files are counted too. The descriptor
  // that reads the directory is in each count as well and cancels out in a comparison.
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

// The count once connections closed by earlier tests have been let go.
size_t settled_descriptors() {
  size_t last = open_descriptors();
  // Two equal counts 30 ms apart are taken as settled; after 100 rounds, about 3 seconds, the last
  // count is used as it is.
  for (int i = 0; i < 100; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    size_t now = open_descriptors();
    if (now == last) return now;
    last = now;
  }
  return last;
}

TEST(VideoServer, AClientLeavingMidBodyLeavesNoDescriptorOpen) {
  Served& s = served();
  // Far larger than the socket buffers, so the server is mid-body when the
  // client goes; sparse, so it costs no disk.
  std::string big = s.media + "/big.mp4";
  {
    int fd = ::open(big.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 256LL << 20), 0);
    ::close(fd);
  }
  struct Leave {
    const char* name;
    size_t read_before;  // body bytes read before leaving
    bool reset;
  };
  const Leave cases[] = {
      {"after some body, reset", 256 * 1024, true},
      {"after some body, closed", 256 * 1024, false},
      {"before reading anything", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken before the client exists, because the client's own socket is a descriptor of this
    // process too.
    size_t before = settled_descriptors();
    {
      Client client;
      ASSERT_TRUE(client.connect());
      client.send(request_text("GET", stream_target(big)));
      size_t got = 0;
      while (got < c.read_before) {
        std::string chunk = client.receive(64 * 1024);
        // An empty chunk means the stream ended, and without this check the loop would never
        // finish.
        ASSERT_FALSE(chunk.empty());
        got += chunk.size();
      }
      // With nothing read there is no sign that the server has begun, so this gives it time to
      // start sending.
      if (c.read_before == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      client.close(c.reset);
    }
    size_t after = open_descriptors();
    // The server learns of the departure in its own time, so the count is polled for up to 100 *
    // 50 ms = 5 seconds.
    for (int i = 0; i < 100 && after > before; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      after = open_descriptors();
    }
    EXPECT_EQ(after, before);
  }
}

TEST(VideoServer, ConnectionsPersistUnlessAskedToCloseOrUnreadable) {
  Served& s = served();
  const std::string target = stream_target(s.clip);
  struct Case {
    const char* name;
    std::string raw;
    unsigned status;
    // Whether the server must end the connection after its answer; if not, a second request is
    // sent on it.
    bool closes;
  };
  const std::string host = "Host: " + s.host() + "\r\n";
  // HTTP/1.1 keeps a connection open unless told to close, and HTTP/1.0 closes it unless told to
  // keep it. A body such as "hello", if left unread on an open connection, would be taken for the
  // start of the next request, so that row ends the connection. The padding of 17000 bytes alone
  // exceeds 16 KB, which is 16384. The rows with a second Host or Origin are complete, readable
  // messages: they are refused with 400, but the connection stays usable.
  const Case cases[] = {
      {"1.1 by default", "GET " + target + " HTTP/1.1\r\n" + host + "Range: bytes=0-0\r\n\r\n", 206, false},
      {"1.1 asking to close", "GET " + target + " HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n", 200, true},
      {"1.0 by default", "GET " + target + " HTTP/1.0\r\n" + host + "\r\n", 200, true},
      {"1.0 keep-alive", "GET " + target + " HTTP/1.0\r\n" + host + "Connection: keep-alive\r\n\r\n", 200, false},
      {"a request body", "POST " + target + " HTTP/1.1\r\n" + host + "Content-Length: 5\r\n\r\nhello", 405, true},
      // Requests the server cannot or will not read get a status, then the
      // connection ends; a second Host or Origin is never taken on trust.
      {"header block over 16 KB", "GET " + target + " HTTP/1.1\r\n" + host + "X-Pad: " + std::string(17000, 'a') +
                                      "\r\n\r\n", 431, true},
      {"space in the target", "GET /stream?path=/a b HTTP/1.1\r\n" + host + "\r\n", 400, true},
      {"garbage request line", "\x01\x02garbage\r\n\r\n", 400, true},
      {"HTTP/2 preface", "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n", 400, true},
      {"length over the limit", "POST " + target + " HTTP/1.1\r\n" + host + "Content-Length: 99999999999\r\n\r\n",
       413, true},
      {"bad length", "GET " + target + " HTTP/1.1\r\n" + host + "Content-Length: 12x\r\n\r\n", 400, true},
      {"second Host", "GET " + target + " HTTP/1.1\r\n" + host + "Host: attacker.example\r\n\r\n", 400, false},
      {"second Origin", "GET " + target + " HTTP/1.1\r\n" + host + "Origin: " + kOrigin +
                            "\r\nOrigin: http://attacker.example\r\n\r\n", 400, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Client client;
    auto r = client.exchange(c.raw);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->result_int(), c.status);
    if (c.closes) {
      EXPECT_TRUE(client.server_closed());
    } else {
      auto again = client.exchange(request_text("GET", target, {"Range: bytes=1-1"}));
      ASSERT_TRUE(again);
      EXPECT_EQ(again->body(), s.clip_content.substr(1, 1));
    }
  }
}

// Run out of descriptors on purpose: the open fails with EMFILE, a fault of
// the server rather than a missing file, and the accept loop must outlive it.
TEST(VideoServer, ServerFaultsAnswer500AndAcceptingResumes) {
  Served& s = served();
  Client first;
  ASSERT_TRUE(first.connect());
  // Connecting can succeed while the connection still waits in the listen queue. A full exchange
  // shows that the server has accepted it and holds its descriptor before the limit falls.
  auto warm = first.exchange(request_text("HEAD", stream_target(s.clip)), true);
  ASSERT_TRUE(warm);
  Client second;  // its socket exists already; connecting needs no new descriptor here

  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  // A new descriptor gets the lowest free number, so opening and closing one tells which number
  // comes next.
  int lowest_free = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(lowest_free, 0);
  ::close(lowest_free);
  rlimit tight = saved;
  // The limit is one more than the highest number allowed. If 25 is the lowest free number, 0 to
  // 24 are in use and a limit of 25 leaves none to give; descriptors already open go on working.
  tight.rlim_cur = static_cast<rlim_t>(lowest_free);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
  auto starved = first.exchange(request_text("GET", stream_target(s.clip)));
  bool second_connected = second.connect();  // the server cannot accept it yet
  // Longer than the accept loop's pause of 100 ms, so the loop can fail and pause while the limit
  // is still low.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  ::setrlimit(RLIMIT_NOFILE, &saved);

  // Checks start only after the limit is back: a failed ASSERT leaves the test at once and would
  // keep the whole process short of descriptors.
  ASSERT_TRUE(starved);
  EXPECT_EQ(starved->result_int(), 500u);
  EXPECT_EQ(starved->body(), "");
  EXPECT_EQ(field(*starved, "Vary"), kVary);
  auto recovered = first.exchange(request_text("GET", stream_target(s.clip), {"Range: bytes=0-1"}));
  ASSERT_TRUE(recovered);
  EXPECT_EQ(recovered->result_int(), 206u);
  ASSERT_TRUE(second_connected);
  auto late = second.exchange(request_text("GET", stream_target(s.clip), {"Range: bytes=2-3"}));
  ASSERT_TRUE(late) << "the server stopped accepting after running out of descriptors";
  EXPECT_EQ(late->body(), s.clip_content.substr(2, 2));
}

}  // namespace
}  // namespace quell::video_server
