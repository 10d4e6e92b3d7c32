#pragma once

#include <webkit/webkit.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LinuxHandles.h"

namespace tvl {

class LinuxWebView;

// One download a page started. It goes on only when the navigation delegate of the web view
// that started it allows the document it came from; then it is saved into the user's download
// folder under a name that no file there has, and its end is told to that delegate. Main thread
// only; the object lives until the download ends.
class LinuxDownload {
 public:
  static void start(WebKitDownload* download);

  // The user's download folder: $XDG_DOWNLOAD_DIR, else the one the desktop's user-dirs name,
  // else ~/Downloads (also where user-dirs name the home folder, the desktop's mark for unset).
  static std::filesystem::path folder();
  // A new empty file in `folder` named after `suggested` (only its last component, with control
  // characters replaced), numbered " (1)", " (2)", ... before the extension when the name is
  // taken; nothing when none can be created, with `error` set.
  static std::optional<std::filesystem::path> reserve(const std::filesystem::path& folder,
                                                      const std::string& suggested,
                                                      std::string& error);

 private:
  LinuxDownload(WebKitDownload* download, std::weak_ptr<LinuxWebView> view, std::string url);

  gboolean decideDestination(const char* suggested);
  void failed(const GError* error);
  void finished();
  void reportFailure(const std::string& message);

  GRef<WebKitDownload> download_;
  std::weak_ptr<LinuxWebView> view_;
  std::string url_;
  std::optional<std::filesystem::path> destination_;
  bool failed_ = false;
  std::vector<SignalConnection> connections_;
};

}  // namespace tvl
