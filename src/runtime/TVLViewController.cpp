/*
 * Runs the host from construction to teardown. The constructor builds the command queue and
 * delegate and subscribes to application notifications; the first call of `view()` then reads the
 * configuration, makes the launch view and the engine, starts the startup plugins and requests the
 * start page. That order matters, since the settings choose the engine's class and plugins are
 * handed the engine when they are created. Plugins are found in two steps, from lowercase plugin
 * name to class name and from class name to live object, so several names can share one object.
 * Later application notifications become script events for the page.
 */
#include "runtime/TVLViewController.h"

#include <exception>
#include <filesystem>

#include "platform/AppFolders.h"
#include "platform/Bundle.h"
#include "platform/MainThread.h"
#include "platform/RunLoop.h"
#include "platform/Text.h"
#include "platform/ViewTree.h"
#include "platform/WebView.h"
#include "runtime/TVLCommandDelegateImpl.h"
#include "runtime/TVLCommandQueue.h"
#include "runtime/TVLConfigParser.h"
#include "runtime/TVLLog.h"
#include "runtime/TVLNotifications.h"
#include "runtime/TVLPlugin.h"
#include "runtime/TVLPluginClasses.h"
#include "runtime/TVLServiceModules.h"
#include "runtime/TVLTimer.h"
#include "runtime/TVLUnavailableService.h"
#include "runtime/TVLWebViewEngineProtocol.h"

namespace tvl {

namespace fs = std::filesystem;

namespace {

// Goes with both requests for the start page, the first load and the reload of an emptied view;
// the error page is requested without it.
constexpr double kStartPageTimeout = 20;

bool contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

}  // namespace

TVLViewController::TVLViewController(Platform platform) : platform_(std::move(platform)) {
  // The delegate takes the queue from the controller, so the queue comes first.
  commandQueue_ = std::make_shared<TVLCommandQueue>(this);
  commandDelegate_ = std::make_shared<TVLCommandDelegateImpl>(this);
  observeApplication();
  nlohmann::json orientations;
  // Without a bundle the value stays a JSON null, which parses to {1}, portrait alone.
  if (platform_.bundle)
    orientations = platform_.bundle->objectForInfoDictionaryKey("UISupportedInterfaceOrientations");
  supportedOrientations_ = parseInterfaceOrientations(orientations);
}

// The handlers capture a bare `this`, so their observations are kept in `observations_` and
// dropped first in the destructor, while the members the handlers use still exist.
void TVLViewController::observeApplication() {
  auto& center = *platform_.notificationCenter;
  auto on = [&](const char* name, void (TVLViewController::*handler)()) {
    observations_.push_back(center.addObserver(name, [this, handler](const Notification&) {
      (this->*handler)();
    }));
  };
  on(ApplicationWillTerminateNotification, &TVLViewController::onAppWillTerminate);
  on(ApplicationWillResignActiveNotification, &TVLViewController::onAppWillResignActive);
  on(ApplicationDidBecomeActiveNotification, &TVLViewController::onAppDidBecomeActive);
  on(ApplicationWillEnterForegroundNotification, &TVLViewController::onAppWillEnterForeground);
  on(ApplicationDidEnterBackgroundNotification, &TVLViewController::onAppDidEnterBackground);
  on(TVLPageDidLoadNotification, &TVLViewController::onWebViewPageDidLoad);
  // `on` takes handlers that return void; this one returns a bool, so it gets its own lambda,
  // which drops the result.
  observations_.push_back(center.addObserver(
      ApplicationDidReceiveMemoryWarningNotification,
      [this](const Notification&) { didReceiveMemoryWarning(); }));
}

// The order counts: first the sources of callbacks into this object go, the observations and the
// splash timer, then the queue and delegate, which are shared and were given a raw `this`. Plugins
// are disposed of while the engine still exists.
TVLViewController::~TVLViewController() {
  observations_.clear();
  if (splashTimer_) platform_.runLoop->cancel(*splashTimer_);
  commandQueue_->dispose();
  commandDelegate_->dispose();
  for (auto& [name, plugin] : pluginObjects_) plugin->dispose();
  if (webViewEngine_) webViewEngine_->loadHTMLString("about:blank", std::nullopt);
  // An engine that is also a plugin is held by this map too. `webViewEngine_` keeps it alive past
  // the clearing, so its web view can still be taken off the screen on the next line.
  pluginObjects_.clear();
  if (auto web = webView()) web->removeFromSuperview();
  webViewEngine_.reset();
}

std::shared_ptr<View> TVLViewController::view() {
  if (!view_) {
    // `view_` must be set before `viewDidLoad` runs, because the launch view and the web view are
    // added through `view()` again; with `view_` still null that would start a second load inside
    // the first.
    view_ = platform_.viewTree->rootView();
    viewLoaded_ = true;
    viewDidLoad();
  }
  return view_;
}

std::shared_ptr<WebView> TVLViewController::webView() const {
  return webViewEngine_ ? webViewEngine_->engineWebView() : nullptr;
}

// Configuration document.

std::optional<std::string> TVLViewController::configFilePath() const {
  // A relative name is looked up in the bundle, an absolute one is used as it stands. Either way
  // the result must be a regular file, so a folder or a missing file gives nothing.
  std::string file = configFile_.value_or("config.xml");
  fs::path path(file);
  if (!path.is_absolute()) {
    auto found = platform_.bundle ? platform_.bundle->pathForResource(file) : std::nullopt;
    if (!found) return std::nullopt;
    path = *found;
  }
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return std::nullopt;
  return path.string();
}

void TVLViewController::parseSettingsWithParser(TVLXMLParserDelegate& delegate) {
  if (auto path = configFilePath()) {
    TVLXMLParser::parseFile(*path, delegate);
  } else {
    TVLLog("Failed to initialize XML parser.");
  }
  // Runs with or without a document, so the added elements reach the delegate even when the file
  // is missing. An added element ends right after it starts and so has no text and no children.
  for (const auto& [name, attributes] : configAdditions_) {
    delegate.didStartElement(name, attributes);
    delegate.didEndElement(name);
  }
}

void TVLViewController::loadSettings() {
  TVL_ASSERT_MAIN_THREAD();
  TVLConfigParser parser;
  // A parse error does not stop the load: what the parser gathered before the error is used below
  // like a complete configuration.
  parseSettingsWithParser(parser);
  if (auto& error = parser.parseError)
    TVLLog("ERROR: {}:{}:{}: {}; what follows it in config.xml is ignored", configFilePath().value_or(""),
           error->line, error->column, error->message);
  pluginsMap_ = parser.pluginsDict;
  // Needs the new `pluginsMap_` in place, since it rewrites the entries of services whose module
  // fails.
  loadServiceModules(parser.libraries);
  startupPluginNames_ = parser.startupPluginNames;
  settings_ = parser.settings;
  if (wwwFolderName_.empty()) wwwFolderName_ = "www";
  // A page set through `setStartPage` wins over the one in the configuration, which wins over
  // index.html.
  if (parser.startPage && !startPage_) startPage_ = parser.startPage;
  if (!startPage_) startPage_ = "index.html";
  // The name map was replaced above and the live objects go here, so a plugin registered before
  // the settings load is no longer in the registry afterwards.
  pluginObjects_.clear();
}

// Start-up.

void TVLViewController::viewDidLoad() {
  TVL_ASSERT_MAIN_THREAD();
  loadSettings();
  // A launch view or web view that exists already is kept, so a repeated load does not stack a
  // second one on the screen.
  if (!launchView_) createLaunchView();
  if (!webView()) createGapView();
  if (!startupPluginNames_.empty()) {
    TVLTimer::start("TotalPluginStartup");
    for (const auto& name : startupPluginNames_) {
      TVLTimer::start(name);
      // Called for its effect, creating and initializing the plugin before the start page is
      // requested. A null result is passed over, so one missing plugin does not hold up the
      // others.
      getCommandInstance(name);
      TVLTimer::stop(name);
    }
    TVLTimer::stop("TotalPluginStartup");
  }
  loadStartPage();
  // Comes after both views have been made, as it colors those that exist at this moment.
  applyColors();
}

// Tries three things in turn: the start page, the configured error page with the message in its
// query, and a bare HTML page made of the message.
void TVLViewController::loadStartPage() {
  if (auto url = appUrl()) {
    if (webViewEngine_)
      webViewEngine_->loadRequest(URLRequest{url->absoluteString(), kStartPageTimeout});
    return;
  }
  std::string message = fmt::format("ERROR: Start Page at '{}/{}' was not found.", wwwFolderName_,
                                    startPage_.value_or(""));
  TVLLog("{}", message);
  if (auto error = errorURL()) {
    // Resolving a reference that is just a query keeps the error page's own path and puts the
    // message in as its query.
    auto url = URL::resolve("?error=" + percentEncode(message, URLCharacters::Path), *error);
    if (url) {
      TVLLog("{}", url->absoluteString());
      if (webViewEngine_) webViewEngine_->loadRequest(URLRequest{url->absoluteString()});
      return;
    }
  }
  if (webViewEngine_)
    webViewEngine_->loadHTMLString(fmt::format("<html><body> {} </body></html>", message),
                                   std::nullopt);
}

// Colors fall back in a chain, launch view to page to system background. With BackgroundColor as
// the one key set, both views get that color; with neither key, both get the system's.
void TVLViewController::applyColors() {
  Color fallback = platform_.viewTree->systemBackgroundColor();
  auto named = [&](const char* key) -> std::optional<Color> {
    if (!platform_.bundle) return std::nullopt;
    return Color::fromHex(platform_.bundle->stringForInfoDictionaryKey(key));
  };
  Color page = named("BackgroundColor").value_or(fallback);
  Color launch = named("SplashScreenBackgroundColor").value_or(page);
  if (auto web = webView()) web->setBackgroundColor(page);
  if (launchView_) launchView_->setBackgroundColor(launch);
}

std::optional<URL> TVLViewController::appUrl() {
  std::string page = startPage_.value_or("");
  if (contains(page, "://")) return URL::parse(page);
  if (contains(wwwFolderName_, "://")) return URL::parse(fmt::format("{}/{}", wwwFolderName_, page));
  if (contains(wwwFolderName_, ".bundle") || contains(wwwFolderName_, ".framework")) {
    if (!platform_.bundle) return std::nullopt;
    auto found = platform_.bundle->pathForResource(page, "", wwwFolderName_);
    if (!found) return std::nullopt;
    return URL::fileURLWithPath(found->string());
  }
  // The file is looked up by its path alone; a query and a fragment stay on the URL.
  auto split = page.find_first_of("?#");
  auto path = startPageFile();
  if (!path) return std::nullopt;
  auto fileURL = URL::fileURLWithPath(*path);
  if (split == std::string::npos) return fileURL;
  // For "index.html?a=1#top" the split is at 10: index.html gives the file URL, and "?a=1#top" is
  // resolved against it. A folder works alike, since "docs?x=1" may give the URL of
  // docs/index.html with "?x=1" after it.
  return URL::resolve(page.substr(split), fileURL);
}

std::optional<std::string> TVLViewController::startPageFile() {
  std::string page = startPage_.value_or("");
  std::string filePart = page.substr(0, page.find_first_of("?#"));
  // Files are named in plain characters while the page is written as a URL, so "my%20page.html"
  // becomes "my page.html". Text that cannot be decoded is used as written.
  std::string path = percentDecode(filePart).value_or(filePart);
  std::error_code error;
  auto file = commandDelegate_->pathForResource(path);
  if (file && !std::filesystem::is_directory(*file, error)) return file;
  // Reached when the path is a folder or was not found. Both "docs" and "docs/" lead to
  // "docs/index.html"; an empty path gets no slash and leads to "index.html".
  if (!path.empty() && path.back() != '/') path += '/';
  return commandDelegate_->pathForResource(path + "index.html");
}

std::optional<URL> TVLViewController::errorURL() {
  auto text = settings_.tavolinStringSettingForKey("ErrorUrl");
  if (!text) return std::nullopt;
  if (contains(*text, "://")) return URL::parse(*text);
  // Unlike the start page, a local error page loses its query and fragment here; `loadStartPage`
  // adds a query of its own.
  std::string filePart = text->substr(0, text->find_first_of("?#"));
  auto path = commandDelegate_->pathForResource(percentDecode(filePart).value_or(filePart));
  if (!path) return std::nullopt;
  return URL::fileURLWithPath(*path);
}

std::shared_ptr<TVLWebViewEngineProtocol> TVLViewController::makeEngine(
    const std::string& className, Rect bounds) {
  // Null covers three cases alike: no such class, a class that is not an engine, and an engine
  // that could not make its web view. The web view is made here, before registration, so
  // `pluginInitialize` can already use it.
  auto plugin = TVLPluginClasses::create(className);
  auto engine = std::dynamic_pointer_cast<TVLWebViewEngineProtocol>(plugin);
  if (!engine || !engine->initWithFrame(bounds)) return nullptr;
  return engine;
}

std::shared_ptr<WebView> TVLViewController::newTavolinViewWithFrame(Rect bounds) {
  TVL_ASSERT_MAIN_THREAD();
  std::string defaultClass =
      settings_.tavolinStringSettingForKey("TavolinDefaultWebViewEngine").value_or("TVLWebViewEngine");
  // This name is also the registry key below, even when the default engine takes over.
  std::string engineClass =
      settings_.tavolinStringSettingForKey("TavolinWebViewEngine").value_or(defaultClass);
  auto engine = makeEngine(engineClass, bounds);
  if (engine) {
    auto url = appUrl();
    // With no start page found, the engine is asked about an empty URL instead.
    if (!engine->canLoadRequest(URLRequest{url ? url->absoluteString() : ""})) engine.reset();
  }
  // The default class is taken without asking `canLoadRequest`. When neither setting is given both
  // names are TVLWebViewEngine, so a refusal leads to a second object of the same class, which is
  // then used.
  if (!engine) engine = makeEngine(defaultClass, bounds);
  if (!engine) return nullptr;
  // The engine's pluginInitialize runs before webViewEngine is set.
  if (auto plugin = std::dynamic_pointer_cast<TVLPlugin>(engine))
    registerPluginWithClassName(plugin, engineClass);
  webViewEngine_ = engine;
  return engine->engineWebView();
}

void TVLViewController::createGapView() {
  auto root = view();
  auto web = newTavolinViewWithFrame(root->frame());
  // The host goes on without an engine; the code that loads pages or touches the web view checks
  // for null.
  if (!web) return;
  // Shown from the start, under the launch view: a hidden view has no size on every platform,
  // and the page measures its window from its first script on.
  root->addSubview(web);
  root->sendSubviewToBack(*web);
}

void TVLViewController::createLaunchView() {
  auto root = view();
  // The frame starts at 0,0 because it is relative to the root view, whatever the root's own
  // origin. The view begins transparent, and `showLaunchScreen(true)` makes it visible.
  auto launch = platform_.viewTree->makeView(Rect{0, 0, root->frame().width, root->frame().height});
  launch->setAlpha(0);
  launchView_ = launch;
  root->addSubview(launch);
}

void TVLViewController::showLaunchScreen(bool visible) {
  TVL_ASSERT_MAIN_THREAD();
  // The setting is in milliseconds, the fade in seconds, and 250 ms is the shortest allowed: a
  // setting of 100 gives 0.25, one of 1000 gives 1.
  double duration = std::max(settings_.tavolinFloatSettingForKey("FadeSplashScreenDuration", 250),
                             250.0) / 1000;
  if (launchView_) launchView_->setAlpha(visible ? 1 : 0, duration);
  if (!visible) {
    if (auto web = webView()) web->becomeFirstResponder();
  }
}

void TVLViewController::onWebViewPageDidLoad() {
  TVL_ASSERT_MAIN_THREAD();
  if (auto web = webView()) web->setHidden(false);
  // With the setting off, the launch view stays as it is until something calls `showLaunchScreen`.
  if (!settings_.tavolinBoolSettingForKey("AutoHideSplashScreen", true)) return;
  double delay = settings_.tavolinFloatSettingForKey("SplashScreenDelay", 0);
  if (delay == 0) {
    showLaunchScreen(false);
    return;
  }
  // Another page load during the wait starts the delay afresh. With a delay of 3000, a load at 0 s
  // and another at 2 s hide the launch view at 5 s, not at 3 s.
  if (splashTimer_) platform_.runLoop->cancel(*splashTimer_);
  splashTimer_ = platform_.runLoop->postAfter(delay / 1000, [this] {
    // Forgets the timer that has just fired, so that neither a later page load nor the destructor
    // cancels a finished one.
    splashTimer_.reset();
    showLaunchScreen(false);
  });
}

// Application life.

bool TVLViewController::isUrlEmpty(const std::string& url) {
  return url.empty() || url == "about:blank";
}

// True when the start page was requested again. Nothing happens when there is no engine, when the
// view already holds a page, or when the start page cannot be found.
bool TVLViewController::checkAndReinitViewUrl() {
  if (!webViewEngine_ || !isUrlEmpty(webViewEngine_->URL())) return false;
  auto url = appUrl();
  if (!url) return false;
  webViewEngine_->loadRequest(URLRequest{url->absoluteString(), kStartPageTimeout});
  return true;
}

// An emptied view is sent back to the start page before the script is handed over; the script goes
// out whether or not that was needed. The events for leaving the foreground pass false for
// `scheduled`, those for coming back pass true.
void TVLViewController::fireDocumentEvent(const std::string& script, bool scheduled) {
  checkAndReinitViewUrl();
  commandDelegate_->evalJs(script, scheduled);
}

void TVLViewController::onAppWillResignActive() {
  TVL_ASSERT_MAIN_THREAD();
  fireDocumentEvent("tavolin.fireDocumentEvent('resign');", false);
}

void TVLViewController::onAppDidEnterBackground() {
  TVL_ASSERT_MAIN_THREAD();
  fireDocumentEvent("tavolin.fireDocumentEvent('pause', null, true);", false);
}

void TVLViewController::onAppWillEnterForeground() {
  TVL_ASSERT_MAIN_THREAD();
  fireDocumentEvent("tavolin.fireDocumentEvent('resume');", true);
}

void TVLViewController::onAppDidBecomeActive() {
  TVL_ASSERT_MAIN_THREAD();
  fireDocumentEvent("tavolin.fireDocumentEvent('active');", true);
}

void TVLViewController::onAppWillTerminate() { emptyTemporaryFolder(); }

void TVLViewController::emptyTemporaryFolder() {
  TVL_ASSERT_MAIN_THREAD();
  if (!platform_.appFolders) return;
  fs::path folder = platform_.appFolders->temporaryFolder();
  std::error_code error;
  // A folder that is a link, or no folder of its own, would have us empty someone else's.
  if (!folder.is_absolute() || folder == folder.root_path() || fs::is_symlink(folder, error))
    return;
  // The walk does not follow links, so nothing outside the folder is touched. Entries are
  // removed deepest first, so that one that cannot go leaves the rest of the walk intact.
  std::vector<fs::path> entries;
  // Paths are gathered first and removed afterwards, because removing entries during the walk
  // would disturb the iterator. An error ends the walk, and what was gathered up to then is still
  // removed.
  for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied,
                                           error),
       end;
       !error && it != end; it.increment(error)) {
    entries.push_back(it->path());
  }
  // The walk lists a folder before its contents, so going backwards empties a folder before its
  // own turn: a, a/b, a/b/c are removed as a/b/c, a/b, a. The temporary folder itself is not in
  // the list and stays.
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    std::error_code removeError;
    // `fs::remove` takes a folder only when it is empty, so an entry that cannot go also keeps its
    // parent folders, which are logged in their turn.
    fs::remove(*entry, removeError);
    if (removeError)
      TVLLog("Failed to delete: {} (error: {})", entry->string(), removeError.message());
  }
}

bool TVLViewController::didReceiveMemoryWarning() {
  TVL_ASSERT_MAIN_THREAD();
  bool pending = false;
  // Goes through the whole registry instead of stopping at the first busy plugin, so that every
  // busy one is logged. An empty registry counts as not busy.
  for (const auto& [name, plugin] : pluginObjects_) {
    if (!plugin->hasPendingOperation()) continue;
    TVLLog("Plugin '{}' has a pending operation, memory purge is delayed for "
           "didReceiveMemoryWarning.",
           plugin->className());
    pending = true;
  }
  return !pending;
}

// View notifications.

void TVLViewController::viewWillAppear() {
  platform_.notificationCenter->post(TVLViewWillAppearNotification);
}
void TVLViewController::viewDidAppear() {
  platform_.notificationCenter->post(TVLViewDidAppearNotification);
}
void TVLViewController::viewWillDisappear() {
  platform_.notificationCenter->post(TVLViewWillDisappearNotification);
}
void TVLViewController::viewDidDisappear() {
  platform_.notificationCenter->post(TVLViewDidDisappearNotification);
}
void TVLViewController::viewWillLayoutSubviews() {
  platform_.notificationCenter->post(TVLViewWillLayoutSubviewsNotification);
}
void TVLViewController::viewDidLayoutSubviews() {
  platform_.notificationCenter->post(TVLViewDidLayoutSubviewsNotification);
}
void TVLViewController::viewWillTransitionToSize(Size size) {
  TVL_ASSERT_MAIN_THREAD();
  // The one view notification here that carries data, the new width and height.
  platform_.notificationCenter->post(TVLViewWillTransitionToSizeNotification, nullptr,
                                     {{"width", size.width}, {"height", size.height}});
}

// Orientations.

std::vector<int> TVLViewController::parseInterfaceOrientations(const nlohmann::json& names) {
  // These are UIKit's own values, in which landscape left is 4 and landscape right is 3.
  static const std::map<std::string, int> numbers = {
      {"UIInterfaceOrientationPortrait", 1},
      {"UIInterfaceOrientationPortraitUpsideDown", 2},
      {"UIInterfaceOrientationLandscapeLeft", 4},
      {"UIInterfaceOrientationLandscapeRight", 3}};
  std::vector<int> result;
  if (names.is_array()) {
    for (const auto& name : names) {
      if (!name.is_string()) continue;
      auto it = numbers.find(name.get<std::string>());
      if (it != numbers.end()) result.push_back(it->second);
    }
  }
  // Keeps the list from being empty: a missing key, a value that is not an array, or names that
  // are all unknown give portrait. A name listed twice stays twice, which does not alter the mask
  // built from the list.
  if (result.empty()) result.push_back(1);
  return result;
}

bool TVLViewController::supportsOrientation(int orientation) const {
  return std::find(supportedOrientations_.begin(), supportedOrientations_.end(), orientation) !=
         supportedOrientations_.end();
}

// Orientation n sets bit n, as UIKit's masks do: 1 gives 2 and 4 gives 16. A list of {1, 3} makes
// 2 + 8 = 10.
unsigned TVLViewController::supportedInterfaceOrientations() const {
  unsigned mask = 0;
  if (supportsOrientation(1)) mask += 2;
  if (supportsOrientation(2)) mask += 4;
  if (supportsOrientation(3)) mask += 8;
  if (supportsOrientation(4)) mask += 16;
  return mask;
}

std::optional<std::string> TVLViewController::appURLScheme() const {
  if (!platform_.bundle) return std::nullopt;
  auto types = platform_.bundle->objectForInfoDictionaryKey("CFBundleURLTypes");
  // Takes the first scheme of the first URL type. The shape is checked at each level because
  // indexing an empty array is undefined and `value` throws on anything but an object.
  if (!types.is_array() || types.empty() || !types[0].is_object()) return std::nullopt;
  auto schemes = types[0].value("CFBundleURLSchemes", nlohmann::json());
  if (!schemes.is_array() || schemes.empty() || !schemes[0].is_string()) return std::nullopt;
  return schemes[0].get<std::string>();
}

// The plugin registry.

void TVLViewController::registerPluginWithClassName(const std::shared_ptr<TVLPlugin>& plugin,
                                                    const std::string& className) {
  TVL_ASSERT_MAIN_THREAD();
  plugin->setViewController(this);
  plugin->setCommandDelegate(commandDelegate_);
  // Entered before `pluginInitialize` runs, so that a lookup made during initialization finds this
  // object and does not create another. An earlier object under the same class name is replaced.
  pluginObjects_[className] = plugin;
  initializePlugin(*plugin);
}

void TVLViewController::registerPluginWithPluginName(const std::shared_ptr<TVLPlugin>& plugin,
                                                     const std::string& pluginName) {
  TVL_ASSERT_MAIN_THREAD();
  // A plugin built by code rather than by name knows its class only from its type.
  if (plugin->className().empty()) plugin->setClassName(TVLPluginClasses::nameOf(*plugin));
  plugin->setViewController(this);
  plugin->setCommandDelegate(commandDelegate_);
  pluginObjects_[plugin->className()] = plugin;
  // Stored in lowercase because `getCommandInstance` lowers the name it is asked for: "Camera" is
  // kept as "camera" and found under either spelling. A mapping from the configuration for the
  // same name is overwritten.
  pluginsMap_[asciiLowercase(pluginName)] = plugin->className();
  initializePlugin(*plugin);
}

// A plugin's failure to start is its own; the host and the other plugins go on.
void TVLViewController::initializePlugin(TVLPlugin& plugin) {
  // Registration came first, so a plugin that throws here stays in the registry and later lookups
  // return it.
  try {
    plugin.pluginInitialize();
  } catch (const std::exception& e) {
    TVLLog("ERROR: Plugin '{}' failed in pluginInitialize: {}", plugin.className(), e.what());
  } catch (...) {
    TVLLog("ERROR: Plugin '{}' failed in pluginInitialize", plugin.className());
  }
}

// A service whose module gives no class is answered with the reason, under a name no class
// can have, so that it never reaches a built-in class of the same name.
void TVLViewController::loadServiceModules(const std::map<std::string, std::string>& libraries) {
  TVLServiceModules modules(platform_);
  for (const auto& [service, library] : libraries) {
    auto mapped = pluginsMap_.find(service);
    // A library for a service that has no class mapping is passed over without being loaded.
    if (mapped == pluginsMap_.end()) continue;
    auto failure = modules.load(library, mapped->second);
    if (!failure) continue;
    TVLLog("ERROR: {} (service \"{}\")", *failure, service);
    // For a service "camera" the class name becomes "camera (unavailable)", and the reason is
    // stored under that same text. `instantiatePlugin` looks there first, so the usual path of
    // `getCommandInstance` ends in a TVLUnavailableService holding the reason.
    mapped->second = service + " (unavailable)";
    unavailableServices_[mapped->second] = *failure;
  }
}

std::shared_ptr<TVLPlugin> TVLViewController::instantiatePlugin(const std::string& className) {
  std::shared_ptr<TVLPlugin> plugin;
  // An exception from a plugin's constructor is logged and turned into null, so callers treat it
  // like a class that does not exist.
  try {
    auto unavailable = unavailableServices_.find(className);
    plugin = unavailable == unavailableServices_.end()
                 ? TVLPluginClasses::create(className)
                 : std::make_shared<TVLUnavailableService>(unavailable->second);
  } catch (const std::exception& e) {
    TVLLog("ERROR: Plugin class {} could not be created: {}", className, e.what());
    return nullptr;
  } catch (...) {
    TVLLog("ERROR: Plugin class {} could not be created", className);
    return nullptr;
  }
  if (plugin) plugin->initWithWebViewEngine(webViewEngine_, platform_.notificationCenter);
  return plugin;
}

// Creates a plugin on its first use and returns the same object from then on. An unmapped name
// gives null without a log line; a mapped name whose class cannot be made gives null and is
// logged.
std::shared_ptr<TVLPlugin> TVLViewController::getCommandInstance(const std::string& pluginName) {
  TVL_ASSERT_MAIN_THREAD();
  auto mapped = pluginsMap_.find(asciiLowercase(pluginName));
  if (mapped == pluginsMap_.end()) return nullptr;
  const std::string& className = mapped->second;
  if (auto live = pluginObjects_.find(className); live != pluginObjects_.end())
    return live->second;
  auto plugin = instantiatePlugin(className);
  // A second try puts the executable's name in front, as Swift does with module names: class
  // Camera in an executable Demo is sought as "Demo.Camera". The short name is then set back, so
  // that `className()` agrees with the registry key.
  if (!plugin && platform_.bundle) {
    auto executable = platform_.bundle->stringForInfoDictionaryKey("CFBundleExecutable");
    plugin = instantiatePlugin(fmt::format("{}.{}", executable, className));
    if (plugin) plugin->setClassName(className);
  }
  if (!plugin) {
    TVLLog("TVLPlugin class {} (pluginName: {}) does not exist.", className, pluginName);
    return nullptr;
  }
  registerPluginWithClassName(plugin, className);
  return plugin;
}

}  // namespace tvl
