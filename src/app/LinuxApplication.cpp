#include "app/LinuxApplication.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/HeadlessDisplay.h"
#include "platform/RunLoop.h"
#include "platform/URL.h"
#include "platform/UserActivity.h"
#include "platform/common/FolderBundle.h"
#include "platform/linux/LinuxPlatform.h"
#include "runtime/AppDelegate.h"
#include "runtime/TVLLog.h"
#include "runtime/TVLNotifications.h"
#include "runtime/TVLViewController.h"

namespace tvl {

namespace fs = std::filesystem;

namespace {

constexpr int kExitFailedSelfTest = 1;
constexpr int kExitTimedOut = 2;
constexpr int kExitNoInput = 66;
constexpr int kExitUnavailable = 69;
constexpr double kDefaultSelfTestSeconds = 120;
// A run that only takes a screenshot ends this long after the page loaded, once the launch
// view has faded.
constexpr guint kScreenshotSettleMs = 3000;
// The page's last drawing after its verdict reaches the screenshot.
constexpr guint kEndDelayMs = 300;
constexpr const char* kSelfTestMarker = "SELF-TEST: ";
constexpr const char* kPanelAnswersVariable = "TAVOLIN_PANEL_ANSWERS";

std::optional<std::string> problemWithAppFolder(const fs::path& folder) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) return folder.string() + " is not an application folder";
  if (!fs::is_regular_file(folder / "config.xml", error))
    return folder.string() + " has no config.xml";
  if (!fs::is_directory(folder / "www", error)) return folder.string() + " has no www folder";
  return std::nullopt;
}

void printError(const std::string& message) { std::fprintf(stderr, "tavolin: %s\n", message.c_str()); }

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

}  // namespace

LinuxApplication::LinuxApplication(RunCommand command) : command_(std::move(command)) {}

LinuxApplication::~LinuxApplication() {
  if (timeout_) g_source_remove(timeout_);
  if (ending_) g_source_remove(ending_);
  TVLSetLogSink({});
}

int LinuxApplication::run() {
  if (auto problem = problemWithAppFolder(command_.appFolder)) {
    printError(*problem);
    return kExitNoInput;
  }
  command_.appFolder = fs::absolute(command_.appFolder).lexically_normal();
  if (command_.headless && HeadlessDisplay::needed()) {
    std::string error;
    display_ = HeadlessDisplay::start(error);
    if (!display_) {
      printError(error);
      return kExitUnavailable;
    }
  }
  FolderBundle bundle(command_.appFolder);
  std::string id = LinuxPlatform::applicationIdFor(bundle.infoDictionary(), command_.appFolder);
  // The window's class then matches the installed desktop entry.
  g_set_prgname(id.c_str());
  application_ = GObjectPtr<GtkApplication>::adopt(gtk_application_new(id.c_str(), G_APPLICATION_HANDLES_OPEN));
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

  GError* raw = nullptr;
  if (!g_application_register(app, nullptr, &raw)) {
    GErrorPtr error(raw);
    printError(std::string("cannot start the application: ") + error->message);
    return kExitUnavailable;
  }
  if (g_application_get_is_remote(app)) {
    handOver(app);
    return 0;
  }
  char* argv[] = {const_cast<char*>("tavolin"), nullptr};
  g_application_run(app, 1, argv);
  return exitStatus_.value_or(command_.selfTest ? kExitFailedSelfTest : 0);
}

// The application already runs: it gets this run's URLs (or just comes to the front).
void LinuxApplication::handOver(GApplication* app) {
  if (command_.openURLs.empty()) {
    g_application_activate(app);
  } else {
    std::vector<GFile*> files;
    for (const auto& url : command_.openURLs) files.push_back(g_file_new_for_uri(url.c_str()));
    g_application_open(app, files.data(), gint(files.size()), "");
    for (auto* file : files) g_object_unref(file);
  }
  if (auto* bus = g_application_get_dbus_connection(app)) g_dbus_connection_flush_sync(bus, nullptr, nullptr);
  std::fprintf(stderr, "tavolin: handed over to the running instance of %s\n",
               g_application_get_application_id(app));
}

void LinuxApplication::launch() {
  if (platform_) {
    if (window_) gtk_window_present(window_);
    return;
  }
  LinuxPlatformOptions options;
  options.appFolder = command_.appFolder;
  options.automation = command_.automation;
  if (const char* answers = std::getenv(kPanelAnswersVariable))
    options.panelAnswers = ScriptedAnswer::parseList(answers);
  if (command_.selfTest) options.extraUserScripts.push_back(UserScript{"window.TVL_SELF_TEST = true;"});
  platform_ = std::make_unique<LinuxPlatform>(std::move(options));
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
  delegate_->applicationWillFinishLaunchingWithOptions(json::object());
  delegate_->applicationDidFinishLaunchingWithOptions(json::object());
  gtk_window_present(window_);

  if (command_.selfTest || command_.timeoutSeconds) {
    double seconds = command_.timeoutSeconds.value_or(kDefaultSelfTestSeconds);
    timeout_ = g_timeout_add(guint(seconds * 1000), [](gpointer data) {
      auto* self = static_cast<LinuxApplication*>(data);
      self->timeout_ = 0;
      if (self->command_.selfTest) TVLLog("tavolin: the self-test did not finish in time");
      self->endRun(self->command_.selfTest ? kExitTimedOut : 0);
      return gboolean(G_SOURCE_REMOVE);
    }, this);
  } else if (command_.screenshot) {
    observations_.push_back(platform_->platform.notificationCenter->addObserver(
        TVLPageDidLoadNotification, [this](const Notification&) {
          if (ending_ || exitStatus_) return;
          ending_ = g_timeout_add(kScreenshotSettleMs, [](gpointer data) {
            auto* self = static_cast<LinuxApplication*>(data);
            self->ending_ = 0;
            self->endRun(0);
            return gboolean(G_SOURCE_REMOVE);
          }, this);
        }));
  }
  for (const auto& url : command_.openURLs) openURL(url);
}

// Web links continue a browsing activity, as a link to the application's site does on the
// phone; every other URL is opened in the application. The page gets the text as a URL writes
// it, and a text that is no URL opens nothing.
void LinuxApplication::openURL(const std::string& url) {
  if (!delegate_) return;
  auto parsed = URL::parseEncodingInvalidCharacters(url);
  if (!parsed) {
    TVLLog("tavolin: '{}' is not a URL, so nothing was opened", url);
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
  memoryMonitor_ = GObjectPtr<GMemoryMonitor>::adopt(g_memory_monitor_dup_default());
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

void LinuxApplication::shutdown() {
  if (!platform_) return;
  post(ApplicationWillTerminateNotification);
  observations_.clear();
  delegate_.reset();
  TVLSetLogSink({});
  platform_.reset();
}

// Self-test and the end of a run.

void LinuxApplication::logLine(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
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
  if (ending_) g_source_remove(ending_);
  ending_ = g_timeout_add(kEndDelayMs, [](gpointer data) {
    auto* self = static_cast<LinuxApplication*>(data);
    self->ending_ = 0;
    self->finishRun();
    return gboolean(G_SOURCE_REMOVE);
  }, this);
}

void LinuxApplication::finishRun() {
  if (command_.screenshot && !saveScreenshot(command_.screenshot->string()))
    TVLLog("tavolin: could not write the screenshot {}", command_.screenshot->string());
  g_application_quit(G_APPLICATION(application_.get()));
}

bool LinuxApplication::saveScreenshot(const std::string& path) {
  GtkWidget* content = platform_->viewTree->rootWidget();
  int width = gtk_widget_get_width(content);
  int height = gtk_widget_get_height(content);
  if (width <= 0 || height <= 0 || !window_) return false;
  auto paintable = GObjectPtr<GdkPaintable>::adopt(gtk_widget_paintable_new(content));
  GtkSnapshot* snapshot = gtk_snapshot_new();
  gdk_paintable_snapshot(paintable.get(), GDK_SNAPSHOT(snapshot), width, height);
  GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
  if (!node) return false;
  GskRenderer* renderer = gtk_native_get_renderer(GTK_NATIVE(window_));
  graphene_rect_t bounds = GRAPHENE_RECT_INIT(0, 0, float(width), float(height));
  auto texture = GObjectPtr<GdkTexture>::adopt(gsk_renderer_render_texture(renderer, node, &bounds));
  gsk_render_node_unref(node);
  return texture && gdk_texture_save_to_png(texture.get(), path.c_str());
}

}  // namespace tvl
