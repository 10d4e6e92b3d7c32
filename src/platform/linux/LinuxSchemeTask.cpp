#include "LinuxSchemeTask.h"

#include <gio/gunixinputstream.h>
#include <libsoup/soup.h>
#include <unistd.h>

#include <cassert>
#include <charconv>
#include <string_view>

#include "GLibSource.h"
#include "platform/MainThread.h"

namespace tvl {

namespace {

// Both ends are inclusive, as in the header; no `last` means up to the end of the file.
struct ByteRange {
  std::int64_t first = 0;
  std::optional<std::int64_t> last;
};

// A single "bytes=first-[last]" range; suffix and multiple ranges are not asked for by media.
std::optional<ByteRange> parseRange(std::string_view header) {
  constexpr std::string_view prefix = "bytes=";
  // A refusal here or below is no error to the page: fileBody() then serves the whole file.
  if (!header.starts_with(prefix) || header.find(',') != std::string_view::npos) return {};
  header.remove_prefix(prefix.size());
  auto dash = header.find('-');
  // A dash in front is the suffix form, such as "bytes=-500". Refusing it also means `first`
  // cannot be negative.
  if (dash == 0 || dash == std::string_view::npos) return {};
  ByteRange range;
  auto first = header.substr(0, dash);
  if (std::from_chars(first.data(), first.data() + first.size(), range.first).ec != std::errc())
    return {};
  auto last = header.substr(dash + 1);
  // "bytes=100-199" gives 100 and 199, "bytes=100-" leaves `last` unset, and "bytes=200-100" is
  // refused because it ends before it starts.
  if (!last.empty()) {
    std::int64_t value = 0;
    if (std::from_chars(last.data(), last.data() + last.size(), value).ec != std::errc() ||
        value < range.first)
      return {};
    range.last = value;
  }
  return range;
}

std::optional<std::string> requestHeader(WebKitURISchemeRequest* request, const char* name) {
  SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
  const char* value = headers ? soup_message_headers_get_one(headers, name) : nullptr;
  if (!value) return std::nullopt;
  // Copied, since the value belongs to the request's headers.
  return std::string(value);
}

// The engine names the document that asks in the Origin of a CORS request and, unless the
// page's referrer policy drops it, in the Referer of others.
std::string initiatorOf(WebKitURISchemeRequest* request) {
  if (auto origin = requestHeader(request, "Origin")) return *origin;
  return requestHeader(request, "Referer").value_or("");
}

// Bodies up to this size are read at once: streaming one costs more than the read.
constexpr std::int64_t kReadAtOnceLimit = 256 * 1024;

}  // namespace

std::shared_ptr<LinuxSchemeTask> LinuxSchemeTask::make(
    WebKitURISchemeRequest* request, std::function<void(std::shared_ptr<SchemeTask>)> onStop) {
  // The task has to be owned by a shared_ptr, because toggled() relies on weak_from_this().
  std::shared_ptr<LinuxSchemeTask> task(new LinuxSchemeTask(request));
  task->onStop_ = std::move(onStop);
  return task;
}

LinuxSchemeTask::LinuxSchemeTask(WebKitURISchemeRequest* request) : webKitRequest_(request) {
  request_.url = webkit_uri_scheme_request_get_uri(request);
  if (const char* method = webkit_uri_scheme_request_get_http_method(request))
    request_.httpMethod = method;
  request_.initiator = initiatorOf(request);
  // The web view keeps its own reference while the request is open and drops it when the
  // page gives the request up; the toggle reference tells us when ours is the last one.
  g_object_add_toggle_ref(G_OBJECT(request), &LinuxSchemeTask::toggled, this);
}

LinuxSchemeTask::~LinuxSchemeTask() {
  // Must name the same function and data as the call that added the reference. Until then that
  // reference keeps webKitRequest_ valid.
  g_object_remove_toggle_ref(G_OBJECT(webKitRequest_), &LinuxSchemeTask::toggled, this);
}

void LinuxSchemeTask::toggled(gpointer data, GObject*, gboolean isLastReference) {
  auto* task = static_cast<LinuxSchemeTask*>(data);
  // GObject also calls this when a second reference appears again; only the change to ours being
  // the last one matters.
  if (!isLastReference || !task->answerable()) return;
  task->stopped_ = true;
  // The stop is told in a later turn: the handler may drop the task, which must not happen
  // inside the reference count change that told us.
  GLibSource::runSoon([weak = task->weak_from_this()] {
    // Holding only a weak pointer lets the task be dropped before this turn comes; then nobody is
    // told.
    if (auto task = weak.lock(); task && task->onStop_) task->onStop_(task);
  });
}

void LinuxSchemeTask::didReceiveResponse(const SchemeResponse& response) {
  TVL_ASSERT_MAIN_THREAD();
  // The first response stands; a later one is ignored.
  if (!answerable() || response_) return;
  response_ = response;
}

void LinuxSchemeTask::didReceiveData(std::vector<std::uint8_t> data) {
  TVL_ASSERT_MAIN_THREAD();
  // A body counts only after a response. Each call replaces the body instead of adding to it, so
  // the last of didReceiveData() and didReceiveFile() wins.
  if (!answerable() || !response_) return;
  data_ = std::move(data);
  file_.reset();
}

void LinuxSchemeTask::didReceiveFile(OpenedFile file) {
  TVL_ASSERT_MAIN_THREAD();
  if (!answerable() || !response_) return;
  file_ = std::move(file);
  data_.clear();
}

LinuxSchemeTask::Body LinuxSchemeTask::memoryBody() {
  // Taken before the move below, which empties data_.
  auto size = std::int64_t(data_.size());
  // The stream takes the bytes over without a copy.
  auto* owned = new std::vector<std::uint8_t>(std::move(data_));
  // The byte object owns the moved vector and deletes it with its last reference. The stream holds
  // a reference too, so the bytes outlive this function.
  auto bytes = GRef<GBytes>::adopt(g_bytes_new_with_free_func(
      owned->data(), owned->size(),
      [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); }, owned));
  Body body{GRef<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get())), size};
  data_.clear();
  return body;
}

LinuxSchemeTask::Response LinuxSchemeTask::makeResponse(Body& body) const {
  // The web view decodes no content coding of a scheme's answer, as its HTTP layer would; the
  // body is decoded here, and its length is then unknown.
  auto coding = response_->headerFields.find("Content-Encoding");
  bool decoded = coding != response_->headerFields.end() && coding->second == "gzip";
  if (decoded) {
    auto decompressor = GRef<GZlibDecompressor>::adopt(g_zlib_decompressor_new(G_ZLIB_COMPRESSOR_FORMAT_GZIP));
    body.stream = GRef<GInputStream>::adopt(
        g_converter_input_stream_new(body.stream.get(), G_CONVERTER(decompressor.get())));
    body.length = -1;
  }
  auto response = Response::adopt(webkit_uri_scheme_response_new(body.stream.get(), body.length));
  if (!response_->isHTTP) {
    webkit_uri_scheme_response_set_content_type(response.get(), response_->mimeType.c_str());
    return response;
  }
  webkit_uri_scheme_response_set_status(response.get(), guint(response_->statusCode), nullptr);
  auto* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : response_->headerFields) {
    if (decoded && (g_ascii_strcasecmp(name.c_str(), "Content-Encoding") == 0 ||
                    g_ascii_strcasecmp(name.c_str(), "Content-Length") == 0))
      continue;
    soup_message_headers_append(headers, name.c_str(), value.c_str());
    if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0)
      webkit_uri_scheme_response_set_content_type(response.get(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  return response;
}

LinuxSchemeTask::Body LinuxSchemeTask::partBody(OpenedFile& file, std::int64_t first,
                                                std::int64_t length) {
  // The web view reads a stream to its end, so only a part that runs to the end is streamed.
  if (length <= kReadAtOnceLimit || first + length < file.size()) {
    data_ = file.read(first, length);
    return memoryBody();
  }
  lseek(file.descriptor(), off_t(first), SEEK_SET);
  return Body{GRef<GInputStream>::adopt(g_unix_input_stream_new(file.release(), TRUE)), length};
}

// A media element asks for byte ranges and cannot seek or finish playing without them, so a
// ranged request for a file gets the part it asked for (206); other requests get the whole file.
LinuxSchemeTask::Body LinuxSchemeTask::fileBody(OpenedFile& file, Response& out) {
  std::int64_t size = file.size();
  // Only media answers (plain responses) serve ranges; other files keep their HTTP answer.
  auto rangeHeader = response_->isHTTP ? std::nullopt : requestHeader(webKitRequest_, "Range");
  auto range = rangeHeader ? parseRange(*rangeHeader) : std::nullopt;
  if (!range) {
    Body body = partBody(file, 0, size);
    out = makeResponse(body);
    return body;
  }
  auto* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Accept-Ranges", "bytes");
  std::string type = response_->isHTTP ? "" : response_->mimeType;
  if (auto it = response_->headerFields.find("Content-Type"); it != response_->headerFields.end())
    type = it->second;
  if (!type.empty()) soup_message_headers_append(headers, "Content-Type", type.c_str());
  if (range->first >= size) {
    soup_message_headers_append(headers, "Content-Range", ("bytes */" + std::to_string(size)).c_str());
    Body empty{GRef<GInputStream>::adopt(g_memory_input_stream_new()), 0};
    out = Response::adopt(webkit_uri_scheme_response_new(empty.stream.get(), 0));
    webkit_uri_scheme_response_set_status(out.get(), 416, nullptr);
    webkit_uri_scheme_response_set_http_headers(out.get(), headers);
    return empty;
  }
  std::int64_t last = std::min(range->last.value_or(size - 1), size - 1);
  Body body = partBody(file, range->first, last - range->first + 1);
  soup_message_headers_append(headers, "Content-Range",
                              ("bytes " + std::to_string(range->first) + "-" +
                               std::to_string(last) + "/" + std::to_string(size))
                                  .c_str());
  out = Response::adopt(webkit_uri_scheme_response_new(body.stream.get(), body.length));
  webkit_uri_scheme_response_set_status(out.get(), 206, nullptr);
  if (!type.empty()) webkit_uri_scheme_response_set_content_type(out.get(), type.c_str());
  webkit_uri_scheme_response_set_http_headers(out.get(), headers);
  return body;
}

void LinuxSchemeTask::didFinish() {
  TVL_ASSERT_MAIN_THREAD();
  if (!answerable()) return;
  finished_ = true;
  if (!response_) {
    GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "No response"));
    webkit_uri_scheme_request_finish_error(webKitRequest_, error.get());
    return;
  }
  Response response;
  Body body;
  if (file_) {
    body = fileBody(*file_, response);
  } else {
    body = memoryBody();
    response = makeResponse(body);
  }
  webkit_uri_scheme_request_finish_with_response(webKitRequest_, response.get());
}

}  // namespace tvl
