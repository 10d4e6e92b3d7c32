#pragma once

#include <webkit/webkit.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "LinuxHandles.h"
#include "platform/OpenedFile.h"
#include "platform/WebView.h"

namespace tvl {

// One request of the page to a scheme the host serves. The answer is collected and handed to
// the web view at `didFinish`; a large file body is streamed from the file. Main thread only.
class LinuxSchemeTask : public SchemeTask, public std::enable_shared_from_this<LinuxSchemeTask> {
 public:
  // `onStop` runs, in a later turn, when the web view gives the request up unanswered.
  static std::shared_ptr<LinuxSchemeTask> make(WebKitURISchemeRequest* request,
                                               std::function<void(std::shared_ptr<SchemeTask>)> onStop);
  ~LinuxSchemeTask() override;
  LinuxSchemeTask(const LinuxSchemeTask&) = delete;
  LinuxSchemeTask& operator=(const LinuxSchemeTask&) = delete;

  const URLRequest& request() const override { return request_; }
  void didReceiveResponse(const SchemeResponse& response) override;
  void didReceiveData(std::vector<std::uint8_t> data) override;
  void didReceiveFile(OpenedFile file) override;
  void didFinish() override;

 private:
  struct Body {
    GRef<GInputStream> stream;
    std::int64_t length = 0;
  };

  explicit LinuxSchemeTask(WebKitURISchemeRequest* request);
  static void toggled(gpointer data, GObject* object, gboolean isLastReference);
  bool answerable() const { return !finished_ && !stopped_; }
  Body memoryBody();
  using Response = GRef<WebKitURISchemeResponse>;
  Body fileBody(OpenedFile& file, Response& out);
  // `length` bytes of the file from `first`.
  Body partBody(OpenedFile& file, std::int64_t first, std::int64_t length);
  Response makeResponse(Body& body) const;

  WebKitURISchemeRequest* webKitRequest_;  // held through a toggle reference
  URLRequest request_;
  std::function<void(std::shared_ptr<SchemeTask>)> onStop_;
  std::optional<SchemeResponse> response_;
  std::vector<std::uint8_t> data_;
  std::optional<OpenedFile> file_;
  bool finished_ = false;
  bool stopped_ = false;
};

}  // namespace tvl
