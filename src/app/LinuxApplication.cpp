#include "app/LinuxApplication.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/AppFolderCheck.h"
#include "app/DevServerWait.h"
#include "app/HeadlessDisplay.h"
#include "app/InstallLayout.h"
#include "app/RunningInstance.h"
#include "app/SiteWatcher.h"
#include "app/WindowScreenshot.h"
#include "FolderBundle.h"
#include "LinuxPlatform.h"
#include "LinuxWebView.h"
#include "platform/AppFolders.h"
#include "platform/RunLoop.h"
#include "platform/URL.h"
#include "platform/UserActivity.h"
#include "runtime/AppDelegate.h"
#include "runtime/TVLConfigParser.h"
#include "runtime/TVLLog.h"
#include "runtime/TVLNotifications.h"
#include "runtime/TVLViewController.h"
#include "ScriptedAlertPresenter.h"
#include "web/TVLIntentAndNavigationFilter.h"
#include "web/TVLWebViewEngine.h"

namespace tvl {

namespace fs = std::filesystem;

namespace {

constexpr int kExitFailedSelfTest = 1;
constexpr int kExitTimedOut = 2;
constexpr int kExitStartFailed = 3;
constexpr int kExitDataError = 65;
constexpr int kExitNoInput = 66;
constexpr int kExitUnavailable = 69;
constexpr int kExitCannotCreate = 73;
// Self-test and screenshot runs end by themselves, at the latest after this long.
constexpr double kDefaultHeadlessSeconds = 120;
// How often a screenshot run looks whether the launch view has faded.
constexpr std::chrono::milliseconds kSettlePoll{50};
// A failed load of the start page may be one that another navigation replaced.
constexpr std::chrono::seconds kFailedStartGrace{3};
// The page's last drawing after its verdict reaches the screenshot.
constexpr std::chrono::milliseconds kEndDelay{300};
constexpr const char* kSelfTestMarker = "SELF-TEST: ";
constexpr const char* kMissingStartPage = "ERROR: Start Page at ";
constexpr const char* kPanelAnswersVariable = "TAVOLIN_PANEL_ANSWERS";
// The level the log puts in front of the host's lines that name none.
constexpr std::string_view kWarning = "WARN: ";

std::optional<std::string> problemWithAppFolder(const fs::path& folder) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) return folder.string() + " is not an application folder";
  if (!fs::is_regular_file(folder / "config.xml", error))
    return folder.string() + " has no config.xml";
  if (!fs::is_directory(folder / "www", error)) return folder.string() + " has no www folder";
  return std::nullopt;
}

void printLine(std::string_view level, const std::string& message) {
  std::fprintf(stderr, "%.*s: tavolin: %s\n", int(level.size()), level.data(), message.c_str());
}

void printError(const std::string& message) { printLine("ERROR", message); }

// The verdict of a self-test line: the marker at the start, or after the level the logger puts
// in front ("INFO: SELF-TEST: ..."); nothing for other lines.
std::optional<bool> selfTestVerdict(const std::string& line) {
  std::size_t at = line.find(kSelfTestMarker);
  if (at == std::string::npos) return std::nullopt;
  if (at != 0) {
    std::string prefix = line.substr(0, at);
    if (prefix.size() < 3 || !prefix.ends_with(": ") ||
        prefix.find_first_of(" :") != prefix.size() - 2)
      return std::nullopt;
  }
  return line.compare(at + std::string_view(kSelfTestMarker).size(), 4, "PASS") == 0;
}

// A home folder that does not exist (a system user's) leaves the app's data, its settings and
// the web view's caches nowhere to go unless the XDG folders name places for them: the web
// view's sandbox would make the folder, or die where it cannot. Nothing when all is well.
std::optional<std::string> homeProblem() {
  std::error_code error;
  const char* home = g_get_home_dir();
  if (fs::is_directory(home, error)) return std::nullopt;
  for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
    const char* value = g_getenv(variable);
    if (!value || !*value)
      return std::string("the home folder ") + home +
             " does not exist; set HOME to a folder, or XDG_DATA_HOME, XDG_CONFIG_HOME and "
             "XDG_CACHE_HOME to where the app's data, settings and caches go";
  }
  return std::nullopt;
}

// Lines that tell why a page did not load: the host's refusals and load failures.
bool tellsALoadProblem(const std::string& line) {
  return line.starts_with(kMissingStartPage) ||
         line.starts_with("ERROR Internal navigation rejected") ||
         line.starts_with("ERROR No plugin decides navigations") ||
         line.starts_with(std::string(kWarning) + "Failed to load webpage");
}

}  // namespace

LinuxApplication::LinuxApplication(RunCommand command) : command_(std::move(command)) {}

LinuxApplication::~LinuxApplication() { TVLSetLogSink({}); }

int LinuxApplication::run() {
  TVLSetLogVerbose(command_.verbose);
  TVLSetLogLevelsShown(true);
  if (auto problem = problemWithAppFolder(command_.appFolder)) {
    printError(*problem);
    return kExitNoInput;
  }
  command_.appFolder = fs::absolute(command_.appFolder).lexically_normal();
  AppFolderCheck check(command_.appFolder);
  if (auto problem = check.problem()) {
    printError(*problem);
    return kExitDataError;
  }
  if (auto problem = homeProblem()) {
    printError(*problem);
    return kExitUnavailable;
  }
  if (!prepareEnvironment()) return kExitUnavailable;
  std::string id = LinuxPlatform::applicationIdFor(
      FolderBundle(command_.appFolder).infoDictionary(), command_.appFolder);
  if (check.lacksInfoDictionary())
    printLine("WARN", command_.appFolder.string() + " has no Info.json; it runs as " + id);
  // The window's class then matches the installed desktop entry.
  g_set_prgname(id.c_str());
  // The look for a running instance and the registration share the bus connection, which goes
  // with its last reference: dropped between them, it would be made twice.
  auto bus = GRef<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  auto running = RunningInstance::find(id);
  std::string folder = command_.appFolder.string();
  // A check must run what it checks, and a folder is only ever handed its own URLs.
  bool checks = command_.selfTest || command_.screenshot || command_.automation;
  if (running && running->folder() == folder && !checks && running->handOver(command_.openURLs))
    return 0;
  if (running && running->folder() != folder)
    TVLLog("WARN: tavolin: {} already runs from {}; this run is an instance of its own", id,
           running->folder().value_or("another folder"));
  ownInstance_ = running.has_value();
  auto flags = G_APPLICATION_HANDLES_OPEN;
  makeApplication(id, ownInstance_ ? GApplicationFlags(flags | G_APPLICATION_NON_UNIQUE) : flags);
  if (!registerApplication(id)) return kExitUnavailable;
  if (g_application_get_is_remote(G_APPLICATION(application_.get()))) {
    // Another instance started since the look: this one runs beside it.
    ownInstance_ = true;
    makeApplication(id, GApplicationFlags(flags | G_APPLICATION_NON_UNIQUE));
    if (!registerApplication(id)) return kExitUnavailable;
  }
  quitOnSignals();
  char* argv[] = {const_cast<char*>("tavolin"), nullptr};
  g_application_run(G_APPLICATION(application_.get()), 1, argv);
  return exitStatus_.value_or(command_.selfTest ? kExitFailedSelfTest : 0);
}

// The environment is set here, once, while the process has one thread: setting it later could
// race with a thread reading it (a library's worker, the host's background queue).
bool LinuxApplication::prepareEnvironment() {
  if (command_.headless && HeadlessDisplay::needed()) {
    std::string error;
    display_ = HeadlessDisplay::start(command_.verbose, error);
    if (!display_) {
      printError(error);
      return false;
    }
  }
  // The launcher reads config.xml itself: the web view is made before the host has read it.
  fs::path config = command_.appFolder / "config.xml";
  TVLXMLParser::parseFile(config, config_);
  for (const auto& [element, line] : config_.unknownElements)
    std::fprintf(stderr, "WARN: %s:%d: <%s> is not an element the host reads; it is ignored\n",
                 config.c_str(), line, element.c_str());
  if (auto scheme = TVLWebViewEngine::localContentScheme(config_.settings,
                                                         &LinuxWebViewFactory::servesURLScheme))
    LinuxWebViewFactory::allowMediaScheme(*scheme);
  return true;
}

void LinuxApplication::makeApplication(const std::string& id, GApplicationFlags flags) {
  connections_.clear();
  application_ = GRef<GtkApplication>::adopt(gtk_application_new(id.c_str(), flags));
  GApplication* app = G_APPLICATION(application_.get());
  connections_.push_back(connectSignal<void>(app, "activate", [this] { launch(); }));
  connections_.push_back(connectSignal<void, GFile**, gint, gchar*>(
      app, "open", [this](GFile** files, gint count, gchar*) {
        launch();
        for (gint i = 0; i < count; ++i) {
          GCharPtr uri(g_file_get_uri(files[i]));
          if (uri) openURL(uri.get());
        }
      }));
  connections_.push_back(connectSignal<void>(app, "shutdown", [this] { shutdown(); }));
  // Later runs read which folder this instance runs before they hand anything over.
  auto folder = GRef<GSimpleAction>::adopt(g_simple_action_new_stateful(
      RunningInstance::kFolderAction, nullptr, g_variant_new_string(command_.appFolder.c_str())));
  // Disabled, so that no other process can change it; its state can still be read.
  g_simple_action_set_enabled(folder.get(), FALSE);
  g_action_map_add_action(G_ACTION_MAP(app), G_ACTION(folder.get()));
}

bool LinuxApplication::registerApplication(const std::string& id) {
  GError* raw = nullptr;
  if (g_application_register(G_APPLICATION(application_.get()), nullptr, &raw)) return true;
  GErrorPtr error(raw);
  printError("cannot start " + id + ": " + error->message);
  return false;
}

void LinuxApplication::launch() {
  if (platform_) {
    if (window_) gtk_window_present(window_);
    return;
  }
  if (devServer_) return;
  // No server on a port the engine refuses is ever reached: its load fails and says why.
  if (command_.devURL && !devServerAnswered_ && !LinuxWebView::refusesPortOf(*command_.devURL))
    return waitForDevServer();
  LinuxPlatformOptions options;
  options.appFolder = command_.appFolder;
  options.webProcessDirectory = InstallLayout::webProcessDirectory();
  if (options.webProcessDirectory.empty())
    TVLLog("WARN: tavolin: the web-process module (tavolin-web-process.so) is not beside the "
           "launcher; pages run without it");
  if (!LinuxWebViewFactory::sandboxTakesPaths())
    TVLLog("WARN: tavolin: the home folder {} does not exist; pages play no media from the app's "
           "folders",
           g_get_home_dir());
  options.automation = command_.automation;
  options.ownInstance = ownInstance_;
  if (command_.selfTest) options.extraUserScripts.push_back(UserScript{"window.TVL_SELF_TEST = true;"});
  if (logsPageConsole()) options.pageLog = [](const std::string& line) { TVLLogLine(line); };
  platform_ = std::make_unique<LinuxPlatform>(std::move(options));
  if (const char* answers = std::getenv(kPanelAnswersVariable))
    platform_->platform.alertPresenter = std::make_shared<ScriptedAlertPresenter>(
        platform_->alerts, ScriptedAnswer::parseList(answers),
        [](const std::string& line) { TVLLog("{} ({})", line, kPanelAnswersVariable); });
  TVLSetLogSink([this](const std::string& line) { logLine(line); });

  window_ = GTK_WINDOW(gtk_application_window_new(application_.get()));
  std::string title = platform_->platform.bundle->stringForInfoDictionaryKey("CFBundleDisplayName");
  gtk_window_set_title(window_, title.empty() ? "Tavolin" : title.c_str());
  gtk_window_set_default_size(window_, 1024, 768);
  gtk_window_set_child(window_, platform_->viewTree->rootWidget());
  platform_->setWindow(window_);
  size_ = Size{1024, 768};
  watchWindow();

  delegate_ = std::make_unique<AppDelegate>(platform_->platform);
  if (command_.dev)
    delegate_->setPrepareViewController([this](TVLViewController& controller) { develop(controller); });
  delegate_->applicationWillFinishLaunchingWithOptions(json::object());
  delegate_->applicationDidFinishLaunchingWithOptions(json::object());
  gtk_window_present(window_);

  observations_.push_back(platform_->platform.notificationCenter->addObserver(
      TVLPageDidLoadNotification, [this](const Notification&) { pageDidLoad(); }));
  if (command_.automation) endWithTheDriversSession();
  if (!timeout_.active()) startTimeout();
  if (command_.dev && !command_.devURL) reloadOnChanges();
  for (const auto& url : command_.openURLs) openURL(url);
}

// The host starts once the dev server takes connections, and the run's time counts from the
// start of the wait.
void LinuxApplication::waitForDevServer() {
  g_application_hold(G_APPLICATION(application_.get()));
  startTimeout();
  std::string url = *command_.devURL;
  devServer_ = std::make_unique<DevServerWait>(
      url,
      [this, url] {
        loadProblem_ = "waiting for " + url;
        TVLLog("INFO: tavolin: waiting for {} (the dev server does not answer yet)", url);
      },
      [this] {
        devServerAnswered_ = true;
        devServer_.reset();
        launch();
        g_application_release(G_APPLICATION(application_.get()));
      });
}

// WebDriver ends its session by closing the page's browsing context, and waits for it to go:
// the application's window goes with it, once the driver has had its answer.
void LinuxApplication::endWithTheDriversSession() {
  auto controller = delegate_->viewController();
  auto* web = controller ? dynamic_cast<LinuxWebView*>(controller->webView().get()) : nullptr;
  if (!web) return;
  connections_.push_back(connectSignal<void>(web->webKitView(), "close", [this] {
    ending_ = GLibSource::timeout(std::chrono::milliseconds(0), [this] {
      quit();
      return false;
    });
  }));
}

// The developer loop changes what config.xml says without touching it: the page is
// inspectable, and a dev server's pages may load and reach the bridge.
void LinuxApplication::develop(TVLViewController& controller) {
  controller.appendConfigElement("preference", {{"name", "InspectableWebview"}, {"value", "true"}});
  std::string reload = command_.devURL ? "" : "; the page reloads when a file under www/ changes";
  TVLLog("INFO: tavolin: developer mode: F12 or Ctrl+Shift+I opens the Web Inspector{}", reload);
  if (!command_.devURL) return;
  controller.appendConfigElement("content", {{"src", *command_.devURL}});
  controller.appendConfigElement(
      "allow-navigation", {{"href", TVLIntentAndNavigationFilter::allowListEntryFor(*command_.devURL)}});
}

// A dev server reloads its pages itself; the app's own site is reloaded here.
void LinuxApplication::reloadOnChanges() {
  fs::path site = command_.appFolder / "www";
  siteWatcher_ = std::make_unique<SiteWatcher>(site, [this, site](const fs::path& changed) {
    auto controller = delegate_ ? delegate_->viewController() : nullptr;
    auto web = controller ? controller->webView() : nullptr;
    if (!web) return;
    TVLLog("INFO: tavolin: {} changed; reloading the page",
           changed.lexically_relative(site).string());
    web->reload();
  });
}

// The page's console reaches the terminal unless config.xml turns it off.
bool LinuxApplication::logsPageConsole() const {
  return config_.settings.tavolinBoolSettingForKey("LogPageConsole", true);
}

void LinuxApplication::startTimeout() {
  std::optional<double> seconds = command_.timeoutSeconds;
  if (!seconds && (command_.selfTest || command_.screenshot)) seconds = kDefaultHeadlessSeconds;
  if (!seconds) return;
  timeoutSeconds_ = *seconds;
  timeout_ = GLibSource::timeout(std::chrono::milliseconds(std::int64_t(*seconds * 1000)), [this] {
    timedOut(timeoutSeconds_);
    return false;
  });
}

void LinuxApplication::timedOut(double seconds) {
  if (!pageLoaded_) {
    TVLLog("ERROR: tavolin: the start page did not load within {} s{}", seconds,
           loadProblem_ ? ": " + *loadProblem_ : "");
    endRun(kExitTimedOut);
  } else if (command_.selfTest) {
    auto panel = platform_->alerts->newestPanel().lock();
    TVLLog("ERROR: tavolin: the self-test did not finish in time{}",
           panel ? "; a panel waits for an answer: " +
                       ScriptedAlertPresenter::describe(panel->request()) + " (" +
                       kPanelAnswersVariable + " answers panels)"
                 : "");
    endRun(kExitTimedOut);
  } else {
    endRun(0);
  }
}

// A check whose start page is missing, or failed to load or was refused, ends soon, unless the
// error page takes over: its run, its verdict and its picture count.
void LinuxApplication::startFailed(const std::string& reason) {
  if (pageLoaded_ || exitStatus_ || failedStart_.active()) return;
  auto controller = delegate_ ? delegate_->viewController() : nullptr;
  if (controller && controller->errorURL()) return;
  // The page that tells a missing start page is the host's: the app's start never loaded.
  if (reason.starts_with(kMissingStartPage)) startMissing_ = true;
  if (!command_.selfTest && !command_.screenshot) return;
  auto end = [this, reason] {
    if (pageLoaded_) return;
    TVLLog("ERROR: tavolin: the start page did not load: {}", reason);
    endRun(kExitStartFailed);
  };
  if (startMissing_) {
    end();
    return;
  }
  failedStart_ = GLibSource::timeout(kFailedStartGrace, [end] {
    end();
    return false;
  });
}

void LinuxApplication::pageDidLoad() {
  if (startMissing_) return;
  tellWhenThePageHasNoModule();
  if (pageLoaded_) return;
  pageLoaded_ = true;
  loadProblem_.reset();
  if (command_.screenshot && !command_.selfTest) endWhenLaunchViewSettles();
}

// A page without the module reaches none of the host's services, and its calls would wait for
// answers that never come: its author hears it, once per load.
void LinuxApplication::tellWhenThePageHasNoModule() {
  auto controller = delegate_ ? delegate_->viewController() : nullptr;
  auto web = controller ? controller->webView() : nullptr;
  if (!web || web->URL().empty() || web->URL().starts_with("about:")) return;
  std::string url = web->URL();
  web->evaluateJavaScript(
      "typeof tavolin === 'object' && tavolin !== null && typeof tavolin.exec === 'function' "
      "? 1 : 0",
      [url](const json& loaded, const std::optional<WebError>& error) {
        if (error || loaded != 0) return;
        TVLLog("WARN: tavolin: {} has not loaded tavolin.js by its load event; until it does, it "
               "reaches none of the host's services",
               url);
      });
}

// A run that only takes a screenshot ends once the launch view has faded, or at once when the
// app keeps it up itself.
void LinuxApplication::endWhenLaunchViewSettles() {
  auto controller = delegate_ ? delegate_->viewController() : nullptr;
  if (!controller || !controller->settings().tavolinBoolSettingForKey("AutoHideSplashScreen", true)) {
    endRun(0);
    return;
  }
  settling_ = GLibSource::timeout(kSettlePoll, [this] {
    auto controller = delegate_ ? delegate_->viewController() : nullptr;
    auto launch = controller ? controller->launchView() : nullptr;
    if (launch && launch->alpha() > 0) return true;
    endRun(0);
    return false;
  });
}

// Web links continue a browsing activity, as a link to the application's site does on the
// phone; every other URL is opened in the application. The page gets the text as a URL writes
// it, and a text that is no URL opens nothing.
void LinuxApplication::openURL(const std::string& url) {
  if (!delegate_) {
    // Opened while the host waits for its dev server: it gets the URL once it starts.
    if (devServer_) command_.openURLs.push_back(url);
    return;
  }
  auto parsed = URL::parseEncodingInvalidCharacters(url);
  if (!parsed) {
    TVLLog("WARN: tavolin: '{}' is not a URL, so nothing was opened", url);
    return;
  }
  std::string scheme = parsed->scheme();
  if (scheme == "http" || scheme == "https") {
    delegate_->applicationContinueUserActivity(
        UserActivity{UserActivityTypeBrowsingWeb, parsed->absoluteString()});
    return;
  }
  delegate_->applicationOpenURL(parsed->absoluteString(), json::object());
}

// Lifecycle.

void LinuxApplication::post(const char* notification) {
  platform_->platform.notificationCenter->post(notification, nullptr);
}

void LinuxApplication::watchWindow() {
  connections_.push_back(connectSignal<void, GParamSpec*>(window_, "notify::is-active", [this](GParamSpec*) {
    becomeActive(gtk_window_is_active(window_));
  }));
  connections_.push_back(connectSignal<void>(window_, "map", [this] {
    watchSurface();
    if (auto controller = delegate_ ? delegate_->viewController() : nullptr) {
      controller->viewWillAppear();
      controller->viewDidAppear();
    }
  }));
  connections_.push_back(connectSignal<void>(window_, "unmap", [this] {
    if (auto controller = delegate_ ? delegate_->viewController() : nullptr) {
      controller->viewWillDisappear();
      controller->viewDidDisappear();
    }
  }));
  for (const char* property : {"notify::default-width", "notify::default-height"}) {
    connections_.push_back(
        connectSignal<void, GParamSpec*>(window_, property, [this](GParamSpec*) { resized(); }));
  }
  memoryMonitor_ = GRef<GMemoryMonitor>::adopt(g_memory_monitor_dup_default());
  if (memoryMonitor_) {
    connections_.push_back(connectSignal<void, GMemoryMonitorWarningLevel>(
        memoryMonitor_.get(), "low-memory-warning", [this](GMemoryMonitorWarningLevel) {
          post(ApplicationDidReceiveMemoryWarningNotification);
        }));
  }
}

// A minimised window is the application in the background.
void LinuxApplication::watchSurface() {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window_));
  if (!surface || !GDK_IS_TOPLEVEL(surface)) return;
  connections_.push_back(connectSignal<void, GParamSpec*>(surface, "notify::state", [this, surface](GParamSpec*) {
    auto state = gdk_toplevel_get_state(GDK_TOPLEVEL(surface));
    enterBackground(state & GDK_TOPLEVEL_STATE_MINIMIZED);
  }));
}

void LinuxApplication::becomeActive(bool active) {
  if (active == active_) return;
  active_ = active;
  if (active && background_) enterBackground(false);
  post(active ? ApplicationDidBecomeActiveNotification : ApplicationWillResignActiveNotification);
}

void LinuxApplication::enterBackground(bool background) {
  if (background == background_) return;
  if (background && active_) becomeActive(false);
  background_ = background;
  post(background ? ApplicationDidEnterBackgroundNotification
                  : ApplicationWillEnterForegroundNotification);
}

void LinuxApplication::resized() {
  int width = 0, height = 0;
  gtk_window_get_default_size(window_, &width, &height);
  Size size{double(width), double(height)};
  if (size == size_ || width <= 0 || height <= 0) return;
  size_ = size;
  auto controller = delegate_ ? delegate_->viewController() : nullptr;
  if (!controller) return;
  controller->viewWillTransitionToSize(size);
  controller->viewWillLayoutSubviews();
  controller->viewDidLayoutSubviews();
}

// A signal to end the run quits it as the window's closing does: the plugins close what they
// hold (the page's databases among it) and the web processes go with the host.
void LinuxApplication::quitOnSignals() {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    signals_.push_back(GLibSource::unixSignal(signal, [this, signal] {
      TVLLog("tavolin: SIG{}; quitting", sigabbrev_np(signal));
      if (!exitStatus_) exitStatus_ = 128 + signal;
      quit();
      return true;
    }));
  }
}

// A web process busy in its page would outlive the host, which is its only user.
GRef<WebKitWebView> LinuxApplication::pageWebView() const {
  auto controller = delegate_ ? delegate_->viewController() : nullptr;
  auto* web = controller ? dynamic_cast<LinuxWebView*>(controller->webView().get()) : nullptr;
  return web ? GRef<WebKitWebView>::retain(web->webKitView()) : GRef<WebKitWebView>();
}

void LinuxApplication::shutdown() {
  if (!platform_) return;
  post(ApplicationWillTerminateNotification);
  // Ended after the controller, which loads a blank page as it goes: ended before, its web
  // process would start anew for that page.
  auto page = pageWebView();
  observations_.clear();
  siteWatcher_.reset();
  delegate_.reset();
  if (page) webkit_web_view_terminate_web_process(page.get());
  TVLSetLogSink({});
  // The host emptied its temporary folder; one of an instance of its own goes with it.
  std::error_code error;
  if (ownInstance_) fs::remove(platform_->platform.appFolders->temporaryFolder(), error);
  platform_.reset();
  destroyWindows();
}

// The windows go before the process ends, and with them what their handlers hold, so that
// nothing the run made is left behind, also when a panel was still open.
void LinuxApplication::destroyWindows() {
  connections_.clear();
  window_ = nullptr;
  GListModel* windows = gtk_window_get_toplevels();
  while (g_list_model_get_n_items(windows) > 0) {
    auto window = GRef<GtkWindow>::adopt(GTK_WINDOW(g_list_model_get_item(windows, 0)));
    gtk_window_destroy(window.get());
  }
}

// Self-test and the end of a run.

void LinuxApplication::logLine(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::string told = line.starts_with(kWarning) ? line.substr(kWarning.size()) : line;
  if (!pageLoaded_ && tellsALoadProblem(line)) loadProblem_ = told;
  bool failsTheStart = told.starts_with(kMissingStartPage) ||
                       told.starts_with("ERROR No plugin decides") ||
                       told.starts_with("Failed to load webpage");
  if (!pageLoaded_ && failsTheStart)
    platform_->platform.runLoop->post([this, told] { startFailed(told); });
  if (!command_.selfTest) return;
  auto verdict = selfTestVerdict(line);
  if (!verdict) return;
  int status = *verdict ? 0 : kExitFailedSelfTest;
  // Lines may come from any thread; the run ends on the main one.
  platform_->platform.runLoop->post([this, status] { endRun(status); });
}

void LinuxApplication::endRun(int status) {
  if (exitStatus_) return;
  exitStatus_ = status;
  ending_ = GLibSource::timeout(kEndDelay, [this] {
    finishRun();
    return false;
  });
}

void LinuxApplication::finishRun() {
  if (command_.screenshot && window_) {
    takeScreenshot();
    return;
  }
  quit();
}

void LinuxApplication::takeScreenshot() {
  auto controller = delegate_ ? delegate_->viewController() : nullptr;
  auto* web = controller && pageLoaded_ ? dynamic_cast<LinuxWebView*>(controller->webView().get())
                                        : nullptr;
  screenshot_ = std::make_unique<WindowScreenshot>(
      window_, platform_->viewTree->rootWidget(), web ? web->webKitView() : nullptr,
      *command_.screenshot, [this](const std::string& error) {
        if (!error.empty()) {
          TVLLog("ERROR: tavolin: could not write the screenshot {}: {}",
                 command_.screenshot->string(), error);
          if (exitStatus_ == 0) exitStatus_ = kExitCannotCreate;
        }
        quit();
      });
  screenshot_->take();
}

void LinuxApplication::quit() {
  closePanels();
  g_application_quit(G_APPLICATION(application_.get()));
}

// The engine runs some panels (the print panel) in a main loop of their own, which would keep
// the process until someone answers: closing every window but the application's ends them.
void LinuxApplication::closePanels() {
  GListModel* windows = gtk_window_get_toplevels();
  std::vector<GRef<GtkWindow>> panels;
  for (guint i = 0; i < g_list_model_get_n_items(windows); ++i) {
    auto window = GRef<GtkWindow>::adopt(GTK_WINDOW(g_list_model_get_item(windows, i)));
    if (window.get() != window_) panels.push_back(std::move(window));
  }
  for (auto& panel : panels) gtk_window_close(panel.get());
}

}  // namespace tvl
