/*
 * Turns page commands into file-system calls. FsPlugin::handle reads the arguments, checks the
 * paths against the granted scopes and only then hands a closure to the pool, where a helper does
 * the work and returns Json or an Error naming the path. A watch outlives its answer: start_watch
 * stores a WatchResource in the app's resource table and answers with its id, under which changes
 * are emitted until the resource is closed.
 */
#include "shell/plugins/fs_plugin.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>

#include "common/nul_check.h"
#include "common/os_error.h"
#include "shell/plugins/file_io.h"
#include "shell/plugins/file_url.h"
#include "shell/plugins/fs_watch.h"
#include "shell/plugins/plugin_call.h"
#include "shell/plugins/resources.h"

namespace quell::shell::plugins {
namespace {

constexpr double kDefaultDelayMs = 2000;
// 86400000 ms, one day. The rejection text in start_watch spells out the same number, so the two
// must change together.
constexpr double kLongestDelayMs = 24.0 * 3600 * 1000;

Error os_failure(const std::string& what, const std::string& path, int err) {
  return Error{"failed to " + what + " " + path + ": " + os_error_text(err)};
}

// Whole seconds become milliseconds and the nanoseconds are cut, not rounded: 1700000000 s and
// 250000000 ns give 1700000000250.
Json millis(const struct statx_timestamp& t) {
  return Json(static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000);
}

Outcome<Json> read_dir(const std::string& path) {
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return os_failure("read folder", path, errno);
  Json entries = Json::array();
  std::vector<std::pair<std::string, unsigned char>> found;
  // readdir returns null both at the end and on failure; only errno tells them apart, so it must
  // be zero beforehand.
  errno = 0;
  while (struct dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") found.emplace_back(name, e->d_type);
  }
  // Kept before closedir, which may set errno itself.
  int err = errno;
  ::closedir(dir);
  if (err) return os_failure("read folder", path, err);
  // Pairs compare by name first, in byte order, so "B" comes before "a".
  std::sort(found.begin(), found.end());
  for (auto& [name, type] : found) {
    // Some file systems do not fill in d_type. lstat then finds the type without following a link;
    // if it fails too, the entry is still listed, with all three flags false.
    if (type == DT_UNKNOWN) {
      struct stat st {};
      if (::lstat((path + "/" + name).c_str(), &st) == 0)
        type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    entries.push_back(
        Json{{"name", name}, {"isDirectory", type == DT_DIR}, {"isFile", type == DT_REG}, {"isSymlink", type == DT_LNK}});
  }
  return entries;
}

Outcome<Json> stat_path(const std::string& path) {
  struct statx st {};
  // statx is used because plain stat has no birth time. The file system may not supply one even
  // so, which stx_mask shows, and the page then gets null. "readonly" means that no write bit is
  // set for owner, group or others: 0444 is read-only, 0644 is not.
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &st) != 0)
    return os_failure("get the status of", path, errno);
  return Json{{"isFile", S_ISREG(st.stx_mode)},
              {"isDirectory", S_ISDIR(st.stx_mode)},
              {"isSymlink", S_ISLNK(st.stx_mode)},
              {"size", st.stx_size},
              {"mtime", millis(st.stx_mtime)},
              {"atime", millis(st.stx_atime)},
              {"birthtime", (st.stx_mask & STATX_BTIME) ? millis(st.stx_btime) : Json(nullptr)},
              {"readonly", (st.stx_mode & 0222) == 0},
              {"mode", st.stx_mode},
              {"uid", st.stx_uid},
              {"gid", st.stx_gid}};
}

Outcome<Json> exists(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return Json(true);
  // ENOTDIR arises when a parent in the path is a plain file, so nothing can exist below it. Other
  // errors, such as a denied search of a parent, leave the question open and are reported instead
  // of answered with false.
  if (errno == ENOENT || errno == ENOTDIR) return Json(false);
  return os_failure("check", path, errno);
}

Outcome<Json> make_folder(const std::string& path, bool recursive) {
  // The recursive form accepts a folder that already exists, while plain mkdir fails with EEXIST.
  if (recursive) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) return os_failure("make folder", path, ec.value());
  } else if (::mkdir(path.c_str(), 0777) != 0) {
    return os_failure("make folder", path, errno);
  }
  return Json(nullptr);
}

Outcome<Json> remove_path(const std::string& path, bool recursive) {
  struct stat st {};
  // lstat makes a link to a folder count as a link, so it is unlinked and the folder stays. It
  // also reports a missing path, which remove_all would treat as success.
  if (::lstat(path.c_str(), &st) != 0) return os_failure("remove", path, errno);
  if (S_ISDIR(st.st_mode) && recursive) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    if (ec) return os_failure("remove", path, ec.value());
  } else if ((S_ISDIR(st.st_mode) ? ::rmdir(path.c_str()) : ::unlink(path.c_str())) != 0) {
    return os_failure("remove", path, errno);
  }
  return Json(nullptr);
}

// Without append the file is replaced through replace_file. Appending opens the file itself,
// creating it if needed, and O_APPEND puts each write at the current end.
Outcome<Json> write_bytes(const std::string& path, const std::string& bytes, bool append) {
  if (!append) {
    if (auto st = replace_file(path, bytes); !st) return Error{"failed to write " + path + ": " + st.error()};
    return Json(nullptr);
  }
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
  if (fd < 0) return os_failure("write", path, errno);
  std::string_view rest = bytes;
  int err = 0;
  while (!rest.empty() && !err) {
    ssize_t n = ::write(fd, rest.data(), rest.size());
    // An interrupted write leaves err at 0 and rest unchanged, so the loop tries the same bytes
    // again.
    if (n < 0 && errno != EINTR) err = errno;
    if (n > 0) rest.remove_prefix(static_cast<size_t>(n));
  }
  if (::close(fd) != 0 && !err) err = errno;
  if (err) return os_failure("write", path, err);
  return Json(nullptr);
}

// The bytes of `data`: a base64 text or an array of numbers 0…255.
std::optional<std::string> bytes_of(const Json& data) {
  if (data.is_string()) return decode_base64(data.get_ref<const std::string&>());
  if (!data.is_array()) return std::nullopt;
  std::string out;
  out.reserve(data.size());
  for (const auto& b : data) {
    if (!b.is_number_integer() && !b.is_number_unsigned()) return std::nullopt;
    // An unsigned number too large for int64_t turns negative here and is refused by the range
    // check below.
    int64_t v = b.get<int64_t>();
    if (v < 0 || v > 255) return std::nullopt;
    out += static_cast<char>(v);
  }
  return out;
}

// Owns a running watch on behalf of the resource table. The mutex guards only the pointer: attach
// fills it from the pool, and close empties it.
class WatchResource : public Resource {
 public:
  void attach(std::unique_ptr<FolderWatch> watch) {
    std::lock_guard lock(mu_);
    watch_ = std::move(watch);
  }
  void close() override {
    std::unique_ptr<FolderWatch> watch;
    {
      std::lock_guard lock(mu_);
      // Taking the pointer out under the lock lets stop run without holding it, and a second close
      // finds nothing to stop.
      watch = std::move(watch_);
    }
    if (watch) watch->stop();
  }

 private:
  std::mutex mu_;
  std::unique_ptr<FolderWatch> watch_;
};

// Checks the options at once, then starts the watch on the pool. The closures hold the app weakly,
// so a waiting start or a running watch does not keep it alive.
void start_watch(PluginCall&& call, std::vector<std::string> paths) {
  bool recursive = false;
  double delay_ms = kDefaultDelayMs;
  std::string event;
  if (!call.boolean_or("options.recursive", false, recursive) ||
      !call.number_or("options.delayMs", kDefaultDelayMs, delay_ms) || !call.string("event", event))
    return call.reject_args();
  if (delay_ms < 0 || delay_ms > kLongestDelayMs)
    return call.reject("invalid args `options.delayMs` for command `watch`: expected 0 to 86400000");
  if (event.empty()) return call.reject("invalid args `event` for command `watch`: expected an event name");
  std::weak_ptr<App> weak = call.app();
  auto delay = std::chrono::milliseconds(static_cast<int64_t>(delay_ms));
  answer_from_pool(std::move(call), [weak, paths = std::move(paths), recursive, delay, event]() -> Outcome<Json> {
    auto app = weak.lock();
    if (!app) return Error{"the application has ended"};
    auto resource = std::make_shared<WatchResource>();
    ResourceTable& table = resource_table(*app);
    // The resource is registered before the watch starts because each report carries its id. If
    // the start fails, the entry is closed again so that no id without a watch remains.
    uint32_t rid = table.add(resource);
    auto report = [weak, event, rid](std::vector<WatchChange> changes) {
      auto app = weak.lock();
      if (!app) return;
      Json events = Json::array();
      for (const auto& c : changes) events.push_back(Json{{"kind", c.kind}, {"path", c.path}});
      app->emit(event, Json{{"rid", rid}, {"events", std::move(events)}});
    };
    auto watch = FolderWatch::start(paths, recursive, delay, report);
    if (!watch) {
      table.close(rid);
      return Error{watch.error()};
    }
    resource->attach(std::move(*watch));
    return Json(rid);
  });
}

}  // namespace

// Each group of four characters gives 24 bits, split into three bytes; padding drops one or two of
// them. "TWE=" has the values 19, 22, 4 and a zero for the pad, which make 0x4D6100, and the first
// two bytes are "Ma".
std::optional<std::string> decode_base64(std::string_view text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    bool last = i + 4 == text.size();
    // Padding counts only in the last group. Elsewhere "=" reaches value(), which gives -1, and
    // the text is refused.
    int pad = last ? (text[i + 3] == '=') + (text[i + 2] == '=') : 0;
    if (pad == 1 && text[i + 2] == '=') return std::nullopt;  // "x=y=" is not base64
    uint32_t n = 0;
    for (int k = 0; k < 4; ++k) {
      int v = k >= 4 - pad ? 0 : value(text[i + k]);
      if (v < 0) return std::nullopt;
      n = n << 6 | static_cast<uint32_t>(v);
    }
    out += static_cast<char>(n >> 16);
    if (pad < 2) out += static_cast<char>((n >> 8) & 0xFF);
    if (pad < 1) out += static_cast<char>(n & 0xFF);
  }
  return out;
}

Status FsPlugin::init(App& app) {
  resource_table(app);
  return {};
}

// Runs in a fixed order: unknown commands are refused first, then arguments are read, then scopes
// are checked, and only then does work go to the pool.
void FsPlugin::handle(std::string_view command, CommandRequest&& request) {
  static const char* const kCommands[] = {"read_dir", "stat", "exists", "mkdir", "rename", "remove", "write_file", "watch"};
  bool known = false;
  for (const char* c : kCommands) known = known || command == c;
  PluginCall call(command, std::move(request));
  if (!known) return call.reject_unknown(id());

  config::CallScopes scopes = scopes_of(call, id());
  const PathService& service = call.app()->paths();
  auto in_scope = [&](const std::string& p) { return config::path_in_scope(scopes, service, p); };

  std::vector<std::string> paths;
  if (command == "rename") {
    std::string from, to;
    if (!call.path("oldPath", from) || !call.path("newPath", to)) return call.reject_args();
    paths = {from, to};
  } else if (command == "watch") {
    // string_list reads plain strings, so the NUL check is made here for each path.
    if (!call.string_list("paths", paths)) return call.reject_args();
    if (paths.empty()) return call.reject("invalid args `paths` for command `watch`: expected at least one path");
    for (const auto& p : paths)
      if (has_nul(p)) return call.reject("watch: " + std::string(kNulInPathText));
  } else {
    std::string path;
    if (!call.path("path", path)) return call.reject_args();
    paths = {path};
  }
  // Both ends of a rename and every watched path must pass before anything is started.
  for (const auto& p : paths)
    if (!in_scope(p)) return call.reject("forbidden path: " + p);
  // A copy, so that the pool closures own their path and do not depend on the local list.
  const std::string path = paths.front();

  if (command == "watch") return start_watch(std::move(call), std::move(paths));
  if (command == "read_dir") return answer_from_pool(std::move(call), [path] { return read_dir(path); });
  if (command == "stat") return answer_from_pool(std::move(call), [path] { return stat_path(path); });
  if (command == "exists") return answer_from_pool(std::move(call), [path] { return exists(path); });
  if (command == "rename") {
    std::string to = paths[1];
    return answer_from_pool(std::move(call), [path, to]() -> Outcome<Json> {
      if (::rename(path.c_str(), to.c_str()) != 0) return Error{"failed to rename " + path + " to " + to + ": " + os_error_text(errno)};
      return Json(nullptr);
    });
  }
  bool flag = false;
  if (command == "write_file") {
    Json data;
    if (!call.value("data", data) || !call.boolean_or("options.append", false, flag)) return call.reject_args();
    auto bytes = bytes_of(data);
    if (!bytes)
      return call.reject("invalid args `data` for command `write_file`: expected base64 text or a list of bytes");
    return answer_from_pool(std::move(call), [path, bytes = std::move(*bytes), flag] { return write_bytes(path, bytes, flag); });
  }
  // Only mkdir and remove get this far, and remove is the fall-through below. A command added to
  // kCommands needs its own branch above this line, or it would delete its path.
  if (!call.boolean_or("options.recursive", false, flag)) return call.reject_args();
  if (command == "mkdir") return answer_from_pool(std::move(call), [path, flag] { return make_folder(path, flag); });
  answer_from_pool(std::move(call), [path, flag] { return remove_path(path, flag); });
}

std::string FsPlugin::page_script() const { return file_url_script(); }

}  // namespace quell::shell::plugins
