/*
 * Opens the requested file and works out the status, headers and byte span of the answer without
 * reading any content. The order decides the result: open failures come first, then the two date
 * conditions, then Range, and the first that settles the matter returns. Size and date come from
 * the ServedFile opened at the start. Its descriptor moves into the reply only at the end; on an
 * earlier return it closes with the local.
 */
#include "video_server/stream_file.h"

#include "video_server/byte_range.h"
#include "video_server/http_date.h"
#include "video_server/media_types.h"

namespace quell::video_server {

namespace {

constexpr std::string_view kMultipartText = "Cannot serve multipart range requests";

// A missing header and an unreadable date look the same here, so either way the condition is
// skipped.
std::optional<std::time_t> header_date(const Request& request, http::field field) {
  auto it = request.find(field);
  if (it == request.end()) return std::nullopt;
  return parse_http_date(it->value());
}

// If-Range holding the file's own Last-Modified lets the Range through; an
// entity tag or any other date asks for the whole file instead.
bool range_applies(const Request& request, std::time_t modified) {
  auto it = request.find(http::field::if_range);
  if (it == request.end()) return true;
  auto when = parse_http_date(it->value());
  // Here an unreadable date fails the test instead of being skipped.
  return when && *when == modified;
}

std::string bytes_unsatisfied(uint64_t size) { return "bytes */" + std::to_string(size); }

}  // namespace

Reply stream_file(const StreamQuery& query, const Request& request, const std::string& protected_dir) {
  ServedFile file = open_served_file(query.path, protected_dir);
  switch (file.failure) {
    case OpenFailure::kNone:
      break;
    case OpenFailure::kNotFound:
      return text_reply(http::status::not_found);
    case OpenFailure::kFailed:
      return text_reply(http::status::internal_server_error);
  }
  const uint64_t size = static_cast<uint64_t>(file.info.st_size);
  const std::time_t modified = file.info.st_mtime;
  const std::string last_modified = format_http_date(modified);

  // If-Unmodified-Since is weighed before If-Modified-Since; dates are
  // compared in whole seconds, the precision of Last-Modified.
  if (auto since = header_date(request, http::field::if_unmodified_since); since && modified > *since) {
    return text_reply(http::status::precondition_failed);
  }
  // With a file modified at second 1000, a date of 1000 gives 304 and 999 goes on. The 304 is not
  // built with text_reply, which would add a Content-Length of 0.
  if (auto since = header_date(request, http::field::if_modified_since); since && modified <= *since) {
    Reply reply;
    reply.head.result(http::status::not_modified);
    reply.head.set(http::field::last_modified, last_modified);
    return reply;
  }

  RangeRequest range;
  if (auto it = request.find(http::field::range); it != request.end() && range_applies(request, modified)) {
    range = parse_range(it->value(), size);
  }
  if (range.kind == RangeKind::kMultiple) {
    Reply reply = text_reply(http::status::range_not_satisfiable, std::string(kMultipartText),
                             "text/plain; charset=utf-8");
    reply.head.set(http::field::content_range, bytes_unsatisfied(size));
    return reply;
  }
  if (range.kind == RangeKind::kUnsatisfiable) {
    Reply reply = text_reply(http::status::range_not_satisfiable);
    reply.head.set(http::field::content_range, bytes_unsatisfied(size));
    return reply;
  }

  Reply reply;
  // The type follows the name asked for, even when that is a link to a file with another
  // extension.
  reply.head.set(http::field::content_type, media_type_for(query.path));
  reply.head.set(http::field::accept_ranges, "bytes");
  reply.head.set(http::field::last_modified, last_modified);
  // The server's origin must never run a file as a page of its own.
  reply.head.set("X-Content-Type-Options", "nosniff");
  // A bare sandbox gives a document opened from this reply an opaque origin and no scripts.
  reply.head.set("Content-Security-Policy", "sandbox");
  if (range.kind == RangeKind::kSingle) {
    reply.head.result(http::status::partial_content);
    reply.head.set(http::field::content_range, "bytes " + std::to_string(range.first) + "-" +
                                                   std::to_string(range.last) + "/" + std::to_string(size));
    reply.offset = range.first;
    // Both ends are inclusive: bytes 0-499 of a 1000-byte file make a length of 500.
    reply.length = range.last - range.first + 1;
  } else {
    // Any kind not handled above ends here, with the whole file.
    reply.head.result(http::status::ok);
    reply.offset = 0;
    reply.length = size;
  }
  reply.head.set(http::field::content_length, std::to_string(reply.length));
  // An empty file leaves reply.file invalid, so the reply carries no span; the descriptor closes
  // on return.
  if (reply.length > 0) reply.file = std::move(file.fd);
  return reply;
}

}  // namespace quell::video_server
