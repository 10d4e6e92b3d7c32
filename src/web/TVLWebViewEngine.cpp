/*
 * Builds the web view at start-up and then answers its callbacks. pluginInitialize settles the
 * local origin first, then makes the UI delegate, the web view and its settings, each step using
 * the one before. TVL_ASSETS_URL_ and tvlIsFileScheme_ record that choice and later decide how
 * file URLs load, which documents count as the app's own and where the error page lives. Bridge
 * messages pass a trust check before they are decoded and queued; navigations are put to the
 * plugins before a fallback that admits file URLs.
 */
#include "web/TVLWebViewEngine.h"

#include <algorithm>
#include <filesystem>

#include "platform/Bundle.h"
#include "platform/MainThread.h"
#include "platform/Text.h"
#include "platform/URL.h"
#include "runtime/CommandDecoding.h"
#include "runtime/TVLCommandDelegate.h"
#include "runtime/TVLCommandQueue.h"
#include "runtime/TVLLog.h"
#include "runtime/TVLNotifications.h"
#include "runtime/TVLPluginClasses.h"
#include "runtime/TVLViewController.h"
#include "web/TVLIntentAndNavigationFilter.h"
#include "web/TVLURLSchemeHandler.h"
#include "web/TVLWebViewProcessPoolFactory.h"
#include "web/TVLWebViewUIDelegate.h"
#include "web/TVLWebViewWeakScriptMessageHandler.h"

namespace tvl {

TVL_REGISTER_PLUGIN(TVLWebViewEngine)

namespace {

// The page's scripts post under this name. createWebView registers the handler with it and
// didReceiveScriptMessage compares against it, so both must use the same constant.
constexpr const char* kBridgeMessageName = "tavolin";
constexpr const char* kNavigationFilterFeature =
    "<feature name=\"IntentAndNavigationFilter\"><param name=\"ios-package\" "
    "value=\"TVLIntentAndNavigationFilter\" /><param name=\"onload\" value=\"true\" /></feature>";

// Values are matched exactly, so "Audio" counts as invalid and falls back to all types. An unset
// preference matches none of the comparisons and also ends at MediaTypesAll, but is logged only at
// the verbose level.
unsigned mediaTypesRequiringUserAction(const TVLSettings& settings) {
  auto value = settings.tavolinStringSettingForKey("MediaTypesRequiringUserActionForPlayback");
  if (value == "none") return MediaTypesNone;
  if (value == "audio") return MediaTypesAudio;
  if (value == "video") return MediaTypesVideo;
  constexpr const char* kFallback =
      "Invalid \"MediaTypesRequiringUserActionForPlayback\" was detected. Fallback to default "
      "value of \"all\" types.";
  // Without a value the line only reports the default.
  if (value && value != "all") TVLLog("{}", kFallback);
  if (!value) TVLLogVerbose("{}", kFallback);
  return MediaTypesAll;
}

}  // namespace

TVLWebViewEngine::TVLWebViewEngine() {
  defineActions<TVLWebViewEngine>({{"allowsBackForwardNavigationGestures:",
                                    &TVLWebViewEngine::allowsBackForwardNavigationGestures}});
}

TVLWebViewEngine::~TVLWebViewEngine() {
  // The web view may outlive the engine (a view tree still holds it); it must not call back.
  if (engineWebView_) {
    engineWebView_->setNavigationDelegate(nullptr);
    engineWebView_->setUIDelegate(nullptr);
  }
}

// Only remembers the frame. The web view itself is made later, by createWebView, when
// pluginInitialize runs.
bool TVLWebViewEngine::initWithFrame(Rect frame) {
  frame_ = frame;
  return true;
}

// The configuration must arrive before pluginInitialize, because createWebView reads it once. It
// becomes the base that the preferences are then written over.
bool TVLWebViewEngine::initWithFrame(Rect frame, WebViewConfiguration configuration) {
  configuration_ = std::move(configuration);
  return initWithFrame(frame);
}

// Start-up.

void TVLWebViewEngine::pluginInitialize() {
  TVL_ASSERT_MAIN_THREAD();
  // Without a controller or a factory the engine stays without a web view. The loading calls,
  // URL() and evaluateJavaScript therefore test engineWebView_ themselves.
  if (!viewController() || !platform().webViewFactory) return;
  const TVLSettings& settings = viewController()->settings();
  // Must come before createWebView, which reads TVL_ASSETS_URL_ and the controller's app scheme to
  // decide whether to install a scheme handler.
  chooseLocalContentOrigin(settings);

  std::string title;
  if (platform().bundle)
    title = platform().bundle->stringForInfoDictionaryKey("CFBundleDisplayName");
  // Made before the web view, which receives it as a raw pointer; the uiDelegate_ member is what
  // keeps it alive.
  uiDelegate_ = std::make_shared<TVLWebViewUIDelegate>(title, platform());
  uiDelegate_->setAllowNewWindows(settings.tavolinBoolSettingForKey("AllowNewWindows", false));

  createWebView(settings);
  updateSettings(settings);

  TVLLogVerbose("{}", "TVLWebViewEngine will reload the web view if required on resume");
  // The observer holds a weak pointer, so the notification centre does not keep the engine alive,
  // and a notification that comes after the engine is gone does nothing.
  std::weak_ptr<TVLPlugin> weak = weak_from_this();
  foregroundObservation_ = platform().notificationCenter->addObserver(
      ApplicationWillEnterForegroundNotification, [weak](const Notification&) {
        if (auto self = std::static_pointer_cast<TVLWebViewEngine>(weak.lock()))
          self->onAppWillEnterForeground();
      });
  TVLLogVerbose("Using the WebKitGTK web view");
}

std::optional<std::string> TVLWebViewEngine::localContentScheme(
    const TVLSettings& settings, const std::function<bool(const std::string&)>& servedByWebView) {
  // An unset scheme or "file" means file URLs. Otherwise "MyApp" gives "myapp", while "HTTPS"
  // gives "https" and, if the web view already serves that, "app", since a handler is to be
  // registered for the result.
  auto scheme = settings.tavolinStringSettingForKey("scheme");
  if (!scheme || *scheme == "file") return std::nullopt;
  // Schemes are case-insensitive and the web view reports them in lower case.
  std::string chosen = asciiLowercase(*scheme);
  return servedByWebView(chosen) ? "app" : chosen;
}

void TVLWebViewEngine::chooseLocalContentOrigin(const TVLSettings& settings) {
  auto chosen = localContentScheme(settings, [this](const std::string& scheme) {
    return platform().webViewFactory->handlesURLScheme(scheme);
  });
  // From here on TVL_ASSETS_URL_ has a value exactly when tvlIsFileScheme_ is false. Other methods
  // test one and rely on the other, so the two must change together.
  tvlIsFileScheme_ = !chosen;
  if (tvlIsFileScheme_) return;
  viewController()->setAppScheme(chosen);
  std::string host = settings.tavolinStringSettingForKey("hostname").value_or("localhost");
  TVL_ASSETS_URL_ = fmt::format("{}://{}", *chosen, host);
}

void TVLWebViewEngine::createWebView(const TVLSettings& settings) {
  // shared_from_this needs the engine to be held by a shared pointer already, so this cannot run
  // from the constructor.
  auto self = std::dynamic_pointer_cast<ScriptMessageHandler>(shared_from_this());
  messageHandler_ = std::make_shared<TVLWebViewWeakScriptMessageHandler>(self);

  // A fresh copy: the handlers and scripts added below do not end up in configuration_.
  WebViewConfiguration configuration = createConfigurationFromSettings(&settings);
  configuration.scriptMessageHandlers[kBridgeMessageName] = messageHandler_;
  configuration.userScripts.push_back(servicesScript());
  if (TVL_ASSETS_URL_) {
    configuration.userScripts.push_back(
        UserScript{fmt::format("window.TVL_ASSETS_URL = '{}';", *TVL_ASSETS_URL_),
                   UserScriptInjectionTime::DocumentStart, true});
    // Installed only when the site has its own scheme. The key must be the scheme that
    // chooseLocalContentOrigin gave the controller, or the site's URLs would reach no handler.
    schemeHandler_ = std::make_shared<TVLURLSchemeHandler>(weak_from_this());
    configuration.schemeHandlers[*viewController()->appScheme()] = schemeHandler_;
  }

  engineWebView_ = platform().webViewFactory->makeWebView(frame_, configuration);
  if (!engineWebView_) return;
  engineWebView_->setUIDelegate(uiDelegate_.get());
  engineWebView_->setInspectable(settings.tavolinBoolSettingForKey("InspectableWebview", false));
  if (auto userAgent = settings.tavolinStringSettingForKey("OverrideUserAgent"))
    engineWebView_->setCustomUserAgent(*userAgent);
  engineWebView_->setNavigationDelegate(this);
}

// The page module refuses at once a call to a service the host would never answer. It leaves
// out the SQL of a batch's statement that repeats the one before, and sends a long batch in
// parts, only for a host that says it reads such batches.
UserScript TVLWebViewEngine::servicesScript() const {
  // The names become a JSON array literal in the script. Bytes that are not valid UTF-8 are
  // replaced, because the JSON library's default is to throw, which would end start-up over one
  // bad name.
  json names = json::array();
  for (const auto& entry : viewController()->pluginsMap()) names.push_back(entry.first);
  return UserScript{fmt::format("window.TVL_SERVICES = {};window.TVL_SQL_REPEATS = true;"
                                "window.TVL_SQL_PARTS = true;",
                                names.dump(-1, ' ', false, json::error_handler_t::replace)),
                    UserScriptInjectionTime::DocumentStart, true};
}

WebViewConfiguration TVLWebViewEngine::createConfigurationFromSettings(
    const TVLSettings* settings) const {
  // A configuration given to initWithFrame is used whole, including its process pool; without one
  // the shared pool is taken. Null settings return that base unchanged.
  WebViewConfiguration configuration;
  if (configuration_) {
    configuration = *configuration_;
  } else {
    configuration.processPool = TVLWebViewProcessPoolFactory::sharedFactory().sharedProcessPool();
  }
  if (!settings) return configuration;

  // These fields are assigned even when the preference is absent, so the defaults here replace
  // what a supplied configuration held. The user agent name and content mode below are touched
  // only when their preference asks for it.
  configuration.allowsInlineMediaPlayback =
      settings->tavolinBoolSettingForKey("AllowInlineMediaPlayback", false);
  configuration.mediaTypesRequiringUserActionForPlayback = mediaTypesRequiringUserAction(*settings);
  configuration.suppressesIncrementalRendering =
      settings->tavolinBoolSettingForKey("SuppressesIncrementalRendering", false);
  // The first key wins whenever it is present, even when it is false; the second is read only in
  // its absence. With neither set, AirPlay is allowed.
  configuration.allowsAirPlayForMediaPlayback =
      settings->tavolinSettingForKey("AllowsAirPlayForMediaPlayback")
          ? settings->tavolinBoolSettingForKey("AllowsAirPlayForMediaPlayback", true)
          : settings->tavolinBoolSettingForKey("MediaPlaybackAllowsAirPlay", true);
  // OverrideUserAgent replaces the whole user agent in createWebView, so the suffix is skipped
  // when it is set. Otherwise the suffix follows any existing name after a space: "Base" and
  // "Shop/2" give "Base Shop/2".
  auto append = settings->tavolinStringSettingForKey("AppendUserAgent");
  if (append && !settings->tavolinSettingForKey("OverrideUserAgent")) {
    std::string& name = configuration.applicationNameForUserAgent;
    name = name.empty() ? *append : fmt::format("{} {}", name, *append);
  }
  auto contentMode = settings->tavolinStringSettingForKey("PreferredContentMode");
  if (contentMode == "mobile") configuration.preferredContentMode = ContentMode::Mobile;
  if (contentMode == "desktop") configuration.preferredContentMode = ContentMode::Desktop;
  configuration.limitsNavigationsToAppBoundDomains =
      settings->tavolinBoolSettingForKey("LimitsNavigationsToAppBoundDomains", false);
  return configuration;
}

// Runs at start-up and again for each updateWithInfo that brings preferences. An absent preference
// is set to its default here, not left as it was, except for the bounce flags, which are only ever
// switched off.
void TVLWebViewEngine::updateSettings(const TVLSettings& settings) {
  if (!engineWebView_) return;
  engineWebView_->setMinimumFontSize(settings.tavolinFloatSettingForKey("MinimumFontSize", 0));
  // The scroll settings are read, changed and written back as a whole, so fields not named here
  // keep their values.
  ScrollSettings scroll = engineWebView_->scrollSettings();
  if (settings.tavolinBoolSettingForKey("DisallowOverscroll", false)) {
    scroll.bounces = false;
    scroll.alwaysBounceVertical = false;
    scroll.alwaysBounceHorizontal = false;
  }
  scroll.fastDeceleration =
      settings.tavolinStringSettingForKey("WKWebViewDecelerationSpeed") == "fast";
  engineWebView_->setScrollSettings(scroll);
  engineWebView_->setAllowsBackForwardNavigationGestures(
      settings.tavolinBoolSettingForKey("AllowBackForwardNavigationGestures", false));
  engineWebView_->setAllowsLinkPreview(
      settings.tavolinBoolSettingForKey("Allow3DTouchLinkPreview", true));
}

// Parts of the update that are null leave the present state alone. A navigation delegate given
// here takes the engine's place, so the navigation callbacks below then go to that delegate.
// Handlers whose owner is already gone are skipped.
void TVLWebViewEngine::updateWithInfo(const TVLWebViewEngineUpdateInfo& info) {
  TVL_ASSERT_MAIN_THREAD();
  if (!engineWebView_) return;
  for (const auto& [name, handler] : info.scriptMessageHandlers)
    if (!handler.expired()) engineWebView_->addScriptMessageHandler(handler, name);
  if (info.navigationDelegate) engineWebView_->setNavigationDelegate(info.navigationDelegate);
  if (info.uiDelegate) engineWebView_->setUIDelegate(info.uiDelegate);
  if (info.webViewPreferences) updateSettings(*info.webViewPreferences);
}

// Loading.

bool TVLWebViewEngine::canLoadRequest(const URLRequest& request) const {
  // File URLs load through the web view's file loading, which every web view offers; a URL
  // that does not parse cannot be loaded at all.
  return tvl::URL::parse(request.url).has_value();
}

// Used by decidePolicyForNavigationAction when no plugin has an opinion; a URL that does not parse
// is refused like any other that is not a file URL.
bool TVLWebViewEngine::defaultResourcePolicyForURL(const std::string& url) {
  auto parsed = tvl::URL::parse(url);
  return parsed && parsed->isFileURL();
}

std::optional<std::filesystem::path> TVLWebViewEngine::siteFolder() const {
  if (!viewController() || !platform().bundle) return std::nullopt;
  return platform().bundle->pathForResource(viewController()->wwwFolderName());
}

// The scheme handler serves the site's files by their path in the site folder; any other file
// keeps its whole path.
std::string TVLWebViewEngine::appSchemePathForFile(const std::string& path) const {
  // With the site at /b/www, /b/www/css/a.css becomes "css/a.css". /b/other.txt would be
  // "../other.txt", so it keeps its whole path, as do the site folder itself (".") and a path with
  // no relation to the site (empty).
  auto site = siteFolder();
  if (!site) return path;
  auto relative =
      std::filesystem::path(path).lexically_normal().lexically_relative(site->lexically_normal());
  if (relative.empty() || relative == "." || *relative.begin() == "..") return path;
  return relative.generic_string();
}

// Call only when TVL_ASSETS_URL_ is set, since it is dereferenced unchecked, and while there is a
// controller. loadRequest and loadErrorPage both rule out file-scheme mode first.
std::string TVLWebViewEngine::appSchemeURLForFileURL(const tvl::URL& fileURL) const {
  std::string startPage = viewController()->startPage().value_or("");
  auto startFile = viewController()->startPageFile();
  auto assets = tvl::URL::parse(*TVL_ASSETS_URL_);
  if (!assets) return fileURL.absoluteString();
  auto rewritten = assets->appendingPathComponent(appSchemePathForFile(fileURL.path()));
  // The start page keeps its URL as written: a folder's ("/", "app/") is the folder's own.
  if (startFile && fileURL.path() == *startFile) {
    auto first = startPage.find_first_not_of('/');
    std::string written = first == std::string::npos ? "" : startPage.substr(first);
    if (auto start = tvl::URL::parse(fmt::format("{}/{}", *TVL_ASSETS_URL_, written))) rewritten = *start;
  }
  // The query must go on before the fragment: resolving a reference that is only a query drops the
  // base's fragment, while resolving only a fragment keeps the query.
  if (auto query = fileURL.query())
    rewritten = tvl::URL::resolve("?" + *query, rewritten).value_or(rewritten);
  if (auto fragment = fileURL.fragment())
    rewritten = tvl::URL::resolve("#" + *fragment, rewritten).value_or(rewritten);
  return rewritten.absoluteString();
}

// A file URL goes to file loading in file-scheme mode and is rewritten to the app's scheme
// otherwise; any other URL is loaded as given. The request is copied before rewriting, so its
// other fields are kept.
std::optional<NavigationId> TVLWebViewEngine::loadRequest(const URLRequest& request) {
  TVL_ASSERT_MAIN_THREAD();
  if (!engineWebView_) return std::nullopt;
  if (!canLoadRequest(request)) {
    return loadHTMLString(
        fmt::format("<!doctype html><title>Error</title><div style='font-size:2em'>   <p>The "
                    "WebView engine '{}' is unable to load the request: {}</p>   <p>Most likely "
                    "the cause of the error is that this web view cannot load file URLs.</p></div>",
                    className(), request.url),
        std::nullopt);
  }
  auto url = tvl::URL::parse(request.url);
  if (url->isFileURL() && tvlIsFileScheme_)
    return engineWebView_->loadFileURL(request.url,
                                       url->deletingLastPathComponent().absoluteString());
  URLRequest load = request;
  if (url->isFileURL()) load.url = appSchemeURLForFileURL(*url);
  return engineWebView_->loadRequest(load);
}

// Without a base URL the page would be about:blank, which the navigation filter refuses; a page
// the host writes itself belongs to the application's own origin.
std::optional<NavigationId> TVLWebViewEngine::loadHTMLString(
    const std::string& html, const std::optional<std::string>& baseURL) {
  TVL_ASSERT_MAIN_THREAD();
  if (!engineWebView_) return std::nullopt;
  return engineWebView_->loadHTMLString(html, baseURL ? baseURL : ownOriginBaseURL());
}

// The closing slash matters: relative links resolve inside the folder, whereas without it the last
// path part would be replaced.
std::optional<std::string> TVLWebViewEngine::ownOriginBaseURL() const {
  if (TVL_ASSETS_URL_) return *TVL_ASSETS_URL_ + "/";
  auto site = siteFolder();
  if (!site) return std::nullopt;
  return tvl::URL::fileURLWithPath(site->string() + "/").absoluteString();
}

void TVLWebViewEngine::evaluateJavaScript(PageScript script,
                                          WebView::EvaluationCompletion completion) {
  TVL_ASSERT_MAIN_THREAD();
  if (engineWebView_) {
    engineWebView_->evaluateJavaScript(std::move(script), std::move(completion));
  } else if (completion) {
    // The caller counts on hearing back, as from a web view that went away.
    completion(nullptr, WebError{0, "There is no web view"});
  }
}

std::string TVLWebViewEngine::URL() const {
  return engineWebView_ ? engineWebView_->URL() : std::string();
}

// Reloading.

bool TVLWebViewEngine::shouldReloadWebView() const {
  return engineWebView_ && shouldReloadWebView(engineWebView_->URL(), engineWebView_->title());
}

// A missing title is taken as the sign of a page that has gone; a title that is present but empty
// does not cause a reload.
bool TVLWebViewEngine::shouldReloadWebView(const std::string& url,
                                           const std::optional<std::string>& title) {
  return !title || url == "about:blank";
}

void TVLWebViewEngine::onAppWillEnterForeground() {
  TVL_ASSERT_MAIN_THREAD();
  if (!shouldReloadWebView()) return;
  TVLLog("TVLWebViewEngine reloading!");
  engineWebView_->reload();
}

void TVLWebViewEngine::webContentProcessDidTerminate(WebView& webView) {
  TVL_ASSERT_MAIN_THREAD();
  webView.reload();
}

// Actions and the bridge.

void TVLWebViewEngine::allowsBackForwardNavigationGestures(const TVLInvokedUrlCommand& command) {
  // A boolean is taken as it is, otherwise a number other than zero means on. An argument that is
  // neither turns the gestures off.
  auto value = command.argumentAtIndex(0);
  bool allows = value.boolean().value_or(value.number().value_or(0) != 0);
  if (engineWebView_) engineWebView_->setAllowsBackForwardNavigationGestures(allows);
}

void TVLWebViewEngine::didReceiveScriptMessage(const ScriptMessage& message) {
  TVL_ASSERT_MAIN_THREAD();
  if (message.name != kBridgeMessageName || !viewController()) return;
  // Checked before the body is decoded, so a distrusted document gets neither a command run nor a
  // refusal sent to its callbacks.
  if (!trusts(message.frame)) {
    TVLLog("ERROR: Dropped a bridge message from a document the app does not trust: origin '{}'",
           message.frame.origin);
    return;
  }
  auto queue = viewController()->commandQueue();
  // Decoding may yield refusals, a command or both. Refusals go to the queue first, so their
  // callbacks are answered even when no command results.
  std::vector<TVLCommandRefusal> refusals;
  auto command = decodeCommand(message.body, refusals);
  for (const auto& refusal : refusals) queue->refuse(refusal.callbackId, refusal.why);
  if (command) queue->execute(*command);
}

// Native services answer the app's own documents, in any frame, and a main-frame document that
// allow-navigation lets the web view load; never embedded content from elsewhere.
bool TVLWebViewEngine::trusts(const ScriptFrame& frame) const {
  // The app's own documents pass in any frame, so this comes before the main-frame test. After it,
  // one navigation filter that allows the URL is enough; with no such filter loaded, the answer is
  // no.
  if (isOwnDocument(frame)) return true;
  auto url = tvl::URL::parse(frame.url);
  if (!url || !frame.isMainFrame) return false;
  for (const auto& [name, plugin] : viewController()->pluginObjects()) {
    auto filter = std::dynamic_pointer_cast<TVLIntentAndNavigationFilter>(plugin);
    if (filter && filter->allowsNavigation(*url)) return true;
  }
  return false;
}

bool TVLWebViewEngine::isOwnDocument(const ScriptFrame& frame) const {
  if (TVL_ASSETS_URL_ && asciiLowercase(frame.origin) == asciiLowercase(*TVL_ASSETS_URL_))
    return true;
  auto url = tvl::URL::parse(frame.url);
  return url && tvlIsFileScheme_ && url->isFileURL() && isInsideSite(url->path());
}

bool TVLWebViewEngine::isOwnBlob(const std::string& url) const {
  auto blob = tvl::URL::parse(url);
  if (!TVL_ASSETS_URL_ || !blob || blob->scheme() != "blob") return false;
  auto inner = tvl::URL::parse(url.substr(url.find(':') + 1));
  if (!inner || inner->host().empty()) return false;
  return inner->origin() == asciiLowercase(*TVL_ASSETS_URL_);
}

bool TVLWebViewEngine::isInsideSite(const std::string& path) const {
  if (!platform().bundle) return false;
  auto site = (platform().bundle->bundlePath() / viewController()->wwwFolderName()).lexically_normal();
  auto file = std::filesystem::path(path).lexically_normal();
  // Compares path components, not characters: with the site at /b/www, /b/www2/a.html differs at
  // the second component and is outside. Both paths are normalized first, so /b/www/../a.html
  // counts as /b/a.html.
  auto [siteEnd, fileAt] = std::mismatch(site.begin(), site.end(), file.begin(), file.end());
  return siteEnd == site.end();
}

// Navigation.

void TVLWebViewEngine::decidePolicyForNavigationAction(WebView&, const NavigationAction& action,
                                                       std::function<void(bool)> decide) {
  // Each path through here calls decide once, before returning. The order matters: the frame rule
  // comes before the blob exception, so a frame cannot move the main page even to one of the app's
  // own blobs.
  TVL_ASSERT_MAIN_THREAD();
  // The page shown decides what replaces it; a frame inside it, of another origin, does not.
  if (action.targetsMainFrame && !action.sourceIsMainFrame) {
    TVLLog("ERROR A frame inside the page may not navigate it: url='{}' was not loaded",
           action.request.url);
    decide(false);
    return;
  }
  // No allow-list names such a URL: it is the app's own content (a file the page prepared for
  // download, a frame it wrote).
  if (isOwnBlob(action.request.url)) {
    decide(true);
    return;
  }
  bool anyPluginAnswered = false;
  if (viewController()) {
    // One refusal is final and ends the walk, while an approval lets the remaining plugins still
    // object. A plugin that returns nothing abstains, and only if all abstain does the file URL
    // rule decide.
    auto plugins = viewController()->pluginObjects();
    for (const auto& [name, plugin] : plugins) {
      auto answer = plugin->shouldOverrideLoadWithRequest(action.request, action.navigationType);
      if (!answer) continue;
      anyPluginAnswered = true;
      if (!*answer) {
        decide(false);
        return;
      }
    }
  }
  if (anyPluginAnswered || defaultResourcePolicyForURL(action.request.url)) {
    decide(true);
    return;
  }
  const URLRequest& request = action.request;
  // Logged only when the request is for the main document or names none, so refused subframes stay
  // out of the log. The notification below is posted in both cases, handing the URL to whoever
  // listens.
  if (request.mainDocumentURL.empty() || request.mainDocumentURL == request.url)
    TVLLog("ERROR No plugin decides navigations, so only file URLs load: url='{}' was not loaded. "
           "Add to config.xml: {}", request.url, kNavigationFilterFeature);
  platform().notificationCenter->post(TVLPluginHandleOpenURLNotification, nullptr, request.url);
  decide(false);
}

// Posted when a load begins, before it is known whether it will succeed, so plugins are also told
// to reset for a navigation that later fails.
void TVLWebViewEngine::didStartProvisionalNavigation(WebView& webView, NavigationId) {
  TVL_ASSERT_MAIN_THREAD();
  platform().notificationCenter->post(TVLPluginResetNotification, &webView);
}

void TVLWebViewEngine::didFinishNavigation(WebView& webView, NavigationId) {
  TVL_ASSERT_MAIN_THREAD();
  platform().notificationCenter->post(TVLPageDidLoadNotification, &webView);
}

void TVLWebViewEngine::didFailProvisionalNavigation(WebView& webView, NavigationId navigation,
                                                    const WebError& error) {
  TVL_ASSERT_MAIN_THREAD();
  loadErrorPage(webView, navigation, error);
}

void TVLWebViewEngine::didFailNavigation(WebView& webView, NavigationId navigation,
                                         const WebError& error) {
  TVL_ASSERT_MAIN_THREAD();
  loadErrorPage(webView, navigation, error);
}

// Both failure callbacks end here. The message is logged even when there is no controller or error
// page to show it.
void TVLWebViewEngine::loadErrorPage(WebView& webView, NavigationId failed, const WebError& error) {
  std::string message =
      fmt::format("Failed to load webpage with error: {}", error.localizedDescription);
  TVLLog("{}", message);
  if (!viewController()) return;
  auto errorURL = viewController()->errorURL();
  if (!errorURL) return;
  // The error page failing in turn would otherwise load itself without end.
  if (errorPageWebView_ == &webView && errorPageNavigation_ == failed) return;
  // The message holds spaces and free text, so it is percent-encoded before it joins the URL.
  // Resolving it as a reference that is only a query replaces any query the error page's URL had.
  auto url =
      tvl::URL::resolve("?error=" + percentEncode(message, URLCharacters::Fragment), *errorURL);
  if (!url) return;
  // The error page is one of the app's own, under its origin as the start page is.
  URLRequest request{url->absoluteString()};
  if (url->isFileURL() && !tvlIsFileScheme_) request.url = appSchemeURLForFileURL(*url);
  TVLLog("{}", request.url);
  // The pointer is kept only for comparison and is never dereferenced. The identifier is stored
  // beside it because either alone could match another load; if the load returns no identifier, no
  // later failure will match.
  errorPageWebView_ = &webView;
  errorPageNavigation_ = webView.loadRequest(request);
}

// Downloads.

bool TVLWebViewEngine::shouldAllowDownload(WebView&, const std::string& url,
                                           const ScriptFrame& document) {
  TVL_ASSERT_MAIN_THREAD();
  // Stricter than trusts(): a page from elsewhere that allow-navigation admits may use the bridge,
  // yet cannot start a download.
  if (isOwnDocument(document)) return true;
  TVLLog("ERROR Refused a download that no document of the app started: url='{}' (from a document "
         "of origin '{}')", url, document.origin);
  return false;
}

void TVLWebViewEngine::didFinishDownload(WebView&, const std::string& url,
                                         const std::filesystem::path& path) {
  TVL_ASSERT_MAIN_THREAD();
  TVLLog("INFO: Downloaded '{}' from url='{}'", path.string(), url);
}

void TVLWebViewEngine::didFailDownload(WebView&, const std::string& url, const WebError& error) {
  TVL_ASSERT_MAIN_THREAD();
  TVLLog("ERROR The download of url='{}' failed: {}", url, error.localizedDescription);
}

}  // namespace tvl
