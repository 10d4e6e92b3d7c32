#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/ConfinedPaths.h"
#include "platform/OpenedFile.h"
#include "platform/Platform.h"
#include "platform/WebView.h"

namespace tvl {

class TVLPlugin;
class TVLViewController;

// Serves the packaged site over the application's own scheme: the site's files, a folder's
// index.html, local files under "/_app_file_", and the start page for paths without an extension
// that name no file. Plugins may take a request over first. Only the application's own documents
// are answered. Main thread only.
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
  struct ServedFile {
    OpenedFile file;
    std::string mimeType;
  };

  TVLViewController* viewController() const;
  bool pluginTookTask(const std::shared_ptr<SchemeTask>& task);
  // Whether the request comes from a document of the application's own origin, or from one
  // the engine does not name.
  bool fromOwnDocument(const URLRequest& request) const;
  // The file that answers the URL, open; nothing when no file may answer it.
  std::optional<ServedFile> fileForURL(const std::string& url) const;
  std::optional<ServedFile> startPageFile(const std::filesystem::path& site) const;

  std::weak_ptr<TVLPlugin> owner_;
  // Weak: the walk often ends at the engine, which owns this handler.
  std::weak_ptr<TVLPlugin> schemePlugin_;
};

}  // namespace tvl
