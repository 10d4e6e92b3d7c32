#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "LinuxAlertPresenter.h"
#include "LinuxStatusBar.h"
#include "LinuxSystemSound.h"
#include "LinuxViewTree.h"
#include "LinuxWebViewFactory.h"
#include "platform/Platform.h"

namespace tvl {

struct LinuxPlatformOptions {
  std::filesystem::path appFolder;
  // The folder of the module WebKit loads into its web processes.
  std::filesystem::path webProcessDirectory;
  Size windowSize{1024, 768};
  bool automation = false;
  // Another process runs the same application: this one gets a temporary folder of its own, so
  // that neither empties the other's at exit.
  bool ownInstance = false;
  std::vector<UserScript> extraUserScripts;
  // Where the lines of the page's console go; nowhere when empty.
  std::function<void(const std::string&)> pageLog;
};

// The real facilities over an application folder. Build it on the main thread after GTK is
// initialised; `setWindow` gives the panels their parent.
class LinuxPlatform {
 public:
  explicit LinuxPlatform(LinuxPlatformOptions options);
  ~LinuxPlatform();
  LinuxPlatform(const LinuxPlatform&) = delete;
  LinuxPlatform& operator=(const LinuxPlatform&) = delete;

  // The bundle identifier of Info.json when it is a valid application id, else one made from
  // the folder's name.
  static std::string applicationIdFor(const nlohmann::json& info,
                                      const std::filesystem::path& appFolder);

  void setWindow(GtkWindow* window) { window_ = window; }

  Platform platform;
  std::string applicationId;
  std::shared_ptr<LinuxViewTree> viewTree;
  std::shared_ptr<LinuxWebViewFactory> webViews;
  std::shared_ptr<LinuxAlertPresenter> alerts;
  std::shared_ptr<LinuxStatusBar> statusBar;
  std::shared_ptr<LinuxSystemSound> sound;

 private:
  void addServices(const std::string& displayName);

  GtkWindow* window_ = nullptr;
};

}  // namespace tvl
