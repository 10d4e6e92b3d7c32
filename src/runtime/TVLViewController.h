#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/NotificationCenter.h"
#include "platform/Platform.h"
#include "platform/URL.h"
#include "platform/View.h"
#include "runtime/TVLSettings.h"
#include "runtime/TVLXMLParser.h"

namespace tvl {

// Forward declarations are enough here, because the members hold these types through shared_ptr,
// which accepts an incomplete type.
class TVLCommandDelegateImpl;
class TVLCommandQueue;
class TVLPlugin;
class TVLWebViewEngineProtocol;
class WebView;

// The application's root screen and the owner of the host: it reads the configuration,
// creates the engine and the plugins, loads the start page and forwards the application's
// life to the page. Main thread only.
class TVLViewController {
 public:
  explicit TVLViewController(Platform platform);
  virtual ~TVLViewController();
  // Observer and timer callbacks hold `this`, and the queue, the delegate and the plugins are
  // given the same pointer, so the object must stay at one address.
  TVLViewController(const TVLViewController&) = delete;
  TVLViewController& operator=(const TVLViewController&) = delete;

  const Platform& platform() const { return platform_; }

  // The view the controller fills; loading it runs `viewDidLoad` once.
  std::shared_ptr<View> view();
  bool isViewLoaded() const { return viewLoaded_; }
  virtual void viewDidLoad();

  // Configuration document.
  std::optional<std::string> configFilePath() const;
  void parseSettingsWithParser(TVLXMLParserDelegate& delegate);
  // An element read after the document's own, by every reader of the document (the launcher's
  // developer options); set before the view loads.
  void appendConfigElement(std::string name, TVLXMLAttributes attributes) {
    configAdditions_.emplace_back(std::move(name), std::move(attributes));
  }
  void loadSettings();

  std::optional<URL> appUrl();
  // The site file the start page names, a folder naming its index.html; nothing when missing.
  std::optional<std::string> startPageFile();
  std::optional<URL> errorURL();
  std::shared_ptr<WebView> newTavolinViewWithFrame(Rect bounds);
  void createLaunchView();
  void createGapView();
  void showLaunchScreen(bool visible);
  bool checkAndReinitViewUrl();
  static bool isUrlEmpty(const std::string& url);

  void onWebViewPageDidLoad();
  void onAppWillResignActive();
  void onAppDidEnterBackground();
  void onAppWillEnterForeground();
  void onAppDidBecomeActive();
  void onAppWillTerminate();

  void viewWillAppear();
  void viewDidAppear();
  void viewWillDisappear();
  void viewDidDisappear();
  void viewWillLayoutSubviews();
  void viewDidLayoutSubviews();
  void viewWillTransitionToSize(Size size);
  // True when the warning reached the base purge (no plugin was busy).
  bool didReceiveMemoryWarning();

  static std::vector<int> parseInterfaceOrientations(const nlohmann::json& names);
  bool supportsOrientation(int orientation) const;
  // A bit mask with 1 << n set for each supported orientation n.
  unsigned supportedInterfaceOrientations() const;
  bool shouldAutorotate() const { return true; }
  std::optional<std::string> appURLScheme() const;

  // The plugin registry.
  void registerPluginWithClassName(const std::shared_ptr<TVLPlugin>& plugin,
                                   const std::string& className);
  void registerPluginWithPluginName(const std::shared_ptr<TVLPlugin>& plugin,
                                    const std::string& pluginName);
  // Returns the live plugin or creates and registers it on first use. Null when the name is not in
  // the map or its class cannot be created.
  std::shared_ptr<TVLPlugin> getCommandInstance(const std::string& pluginName);

  // Registry and configuration state.
  const std::map<std::string, std::shared_ptr<TVLPlugin>>& pluginObjects() const {
    return pluginObjects_;
  }
  const std::map<std::string, std::string>& pluginsMap() const { return pluginsMap_; }
  const std::vector<std::string>& startupPluginNames() const { return startupPluginNames_; }
  const TVLSettings& settings() const { return settings_; }
  // Changes made here are lost when loadSettings runs, as it replaces the whole object; make them
  // after the view has loaded.
  TVLSettings& mutableSettings() { return settings_; }
  const std::string& wwwFolderName() const { return wwwFolderName_; }
  // An empty name becomes "www" when the settings are loaded.
  void setWwwFolderName(std::string name) { wwwFolderName_ = std::move(name); }
  const std::optional<std::string>& startPage() const { return startPage_; }
  // Set before the view loads, this takes precedence over the start page in the configuration
  // document.
  void setStartPage(std::string page) { startPage_ = std::move(page); }
  const std::optional<std::string>& appScheme() const { return appScheme_; }
  void setAppScheme(std::optional<std::string> scheme) { appScheme_ = std::move(scheme); }
  const std::optional<std::string>& configFile() const { return configFile_; }
  // Either an absolute path or a name to look up in the bundle; "config.xml" when never set.
  void setConfigFile(std::string file) { configFile_ = std::move(file); }
  const std::optional<std::string>& openURL() const { return openURL_; }
  void setOpenURL(std::string url) { openURL_ = std::move(url); }
  const std::vector<int>& supportedOrientations() const { return supportedOrientations_; }

  std::shared_ptr<TVLWebViewEngineProtocol> webViewEngine() const { return webViewEngine_; }
  std::shared_ptr<WebView> webView() const;
  std::shared_ptr<View> launchView() const { return launchView_; }
  std::shared_ptr<TVLCommandQueue> commandQueue() const { return commandQueue_; }
  std::shared_ptr<TVLCommandDelegateImpl> commandDelegate() const { return commandDelegate_; }

 private:
  void observeApplication();
  std::shared_ptr<TVLWebViewEngineProtocol> makeEngine(const std::string& className,
                                                       Rect bounds);
  std::shared_ptr<TVLPlugin> instantiatePlugin(const std::string& className);
  void loadServiceModules(const std::map<std::string, std::string>& libraries);
  void loadStartPage();
  void applyColors();
  void fireDocumentEvent(const std::string& script, bool scheduled);
  void emptyTemporaryFolder();
  void initializePlugin(TVLPlugin& plugin);

  Platform platform_;
  std::shared_ptr<View> view_;
  bool viewLoaded_ = false;

  std::shared_ptr<TVLWebViewEngineProtocol> webViewEngine_;
  std::shared_ptr<TVLCommandQueue> commandQueue_;
  std::shared_ptr<TVLCommandDelegateImpl> commandDelegate_;
  std::vector<int> supportedOrientations_;
  std::map<std::string, std::shared_ptr<TVLPlugin>> pluginObjects_;
  std::map<std::string, std::string> pluginsMap_;
  // Stand-in class name → why the service's module gives no class.
  std::map<std::string, std::string> unavailableServices_;
  std::vector<std::string> startupPluginNames_;
  TVLSettings settings_;
  std::string wwwFolderName_;
  std::optional<std::string> startPage_;
  std::optional<std::string> openURL_;
  std::shared_ptr<View> launchView_;
  std::optional<std::string> appScheme_;
  std::optional<std::string> configFile_;
  // Kept after use, since each call of parseSettingsWithParser replays them.
  std::vector<std::pair<std::string, TVLXMLAttributes>> configAdditions_;
  std::vector<Observation> observations_;
  // Set only while a delayed hide of the launch view is pending.
  std::optional<std::uint64_t> splashTimer_;
};

}  // namespace tvl
