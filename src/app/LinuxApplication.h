#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/LaunchOptions.h"
#include "GLibSource.h"
#include "LinuxHandles.h"
#include "platform/Geometry.h"
#include "platform/NotificationCenter.h"
#include "runtime/TVLConfigParser.h"

namespace tvl {

class AppDelegate;
class DevServerWait;
class HeadlessDisplay;
class LinuxPlatform;
class SiteWatcher;
class TVLViewController;
class WindowScreenshot;

// One run of an application folder: a single-instance GTK application whose one window shows
// the host view controller, with the application's life told to the host as notifications.
// A second run of the same application folder hands its URLs to the first and ends; a run of
// another folder with the same identifier, and a self-test, screenshot or automation run, is an
// instance of its own.
class LinuxApplication {
 public:
  explicit LinuxApplication(RunCommand command);
  ~LinuxApplication();
  LinuxApplication(const LinuxApplication&) = delete;
  LinuxApplication& operator=(const LinuxApplication&) = delete;

  // The process's exit status: 0 for a run that ended normally or a self-test that passed,
  // 1 for a failed self-test, 2 when its time ran out, 3 when the start page did not load and
  // no error page took over, 128 + the signal's number for a run that SIGTERM, SIGINT or SIGHUP
  // ended (cleanly, as a quit), other values for errors.
  int run();

 private:
  bool prepareEnvironment();
  void makeApplication(const std::string& id, GApplicationFlags flags);
  bool registerApplication(const std::string& id);
  void launch();
  bool logsPageConsole() const;
  void waitForDevServer();
  void endWithTheDriversSession();
  void develop(TVLViewController& controller);
  void reloadOnChanges();
  void startTimeout();
  void startFailed(const std::string& reason);
  void pageDidLoad();
  void tellWhenThePageHasNoModule();
  void timedOut(double seconds);
  void endWhenLaunchViewSettles();
  void openURL(const std::string& url);
  void watchWindow();
  void watchSurface();
  void post(const char* notification);
  void becomeActive(bool active);
  void enterBackground(bool background);
  void resized();
  void shutdown();
  void destroyWindows();
  void logLine(const std::string& line);
  void endRun(int status);
  void finishRun();
  void takeScreenshot();
  void quit();
  void closePanels();
  void quitOnSignals();
  GRef<WebKitWebView> pageWebView() const;

  RunCommand command_;
  TVLConfigParser config_;
  std::unique_ptr<HeadlessDisplay> display_;
  GRef<GtkApplication> application_;
  std::unique_ptr<LinuxPlatform> platform_;
  std::unique_ptr<AppDelegate> delegate_;
  GtkWindow* window_ = nullptr;
  std::vector<SignalConnection> connections_;
  GRef<GMemoryMonitor> memoryMonitor_;
  std::vector<Observation> observations_;
  std::optional<int> exitStatus_;
  bool ownInstance_ = false;
  bool pageLoaded_ = false;
  // The last line that told why a load did not happen, while no page has loaded.
  std::optional<std::string> loadProblem_;
  // The start page is missing: the page shown in its place does not count as loaded.
  bool startMissing_ = false;
  std::unique_ptr<WindowScreenshot> screenshot_;
  std::unique_ptr<SiteWatcher> siteWatcher_;
  std::unique_ptr<DevServerWait> devServer_;
  bool devServerAnswered_ = false;
  bool active_ = false;
  bool background_ = false;
  Size size_;
  double timeoutSeconds_ = 0;
  GLibSource timeout_;
  GLibSource ending_;
  GLibSource settling_;
  GLibSource failedStart_;
  std::vector<GLibSource> signals_;
};

}  // namespace tvl
