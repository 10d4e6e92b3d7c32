#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/ConfinedPaths.h"
#include "platform/Platform.h"
#include "platform/WebView.h"

namespace tvl {

class TVLPlugin;
class TVLViewController;

// Serves the packaged site over the application's own scheme: the site folder, local files
// under "/_app_file_", and the start page for paths without an extension. Plugins may take a
// request over first. Main thread only.
class TVLURLSchemeHandler : public SchemeHandler {
 public:
  // The controller is reached through `owner` (the engine), so that a handler that outlives
  // the host answers nothing.
  explicit TVLURLSchemeHandler(std::weak_ptr<TVLPlugin> owner);

  void startURLSchemeTask(WebView& webView, std::shared_ptr<SchemeTask> task) override;
  void stopURLSchemeTask(WebView& webView, std::shared_ptr<SchemeTask> task) override;

  static std::string getMimeType(const std::string& extension);
  static bool isMediaExtension(const std::string& extension);
  // The folders "/_app_file_" may serve from: the application folder, Documents, Library and the
  // private temporary folder.
  static ConfinedPaths appFolders(const Platform& platform);

  // The plugin most recently asked to take a request.
  std::shared_ptr<TVLPlugin> schemePlugin() const { return schemePlugin_.lock(); }

 private:
  TVLViewController* viewController() const;
  bool pluginTookTask(const std::shared_ptr<SchemeTask>& task);
  // The file that answers the URL; nothing when no file may answer it.
  std::optional<std::filesystem::path> filePathForURL(const std::string& url) const;

  std::weak_ptr<TVLPlugin> owner_;
  // Weak: the walk often ends at the engine, which owns this handler.
  std::weak_ptr<TVLPlugin> schemePlugin_;
};

}  // namespace tvl
