#pragma once

#include <gtk/gtk.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "LinuxPlatform.h"
#include "platform/SystemOpener.h"
#include "runtime/AppDelegate.h"
#include "ScriptedAlertPresenter.h"
#include "support/LogCapture.h"
#include "support/TestApp.h"

namespace tvl::test {

// Records the URLs the host hands to the desktop, instead of handing them over.
class RecordingOpener : public SystemOpener {
 public:
  void openURL(const std::string& url, std::function<void(const Failure&)> completion) override {
    opened.push_back(url);
    if (completion) completion(std::nullopt);
  }
  bool canOpenURL(const std::string&) const override { return true; }
  std::vector<std::string> opened;
};

// One application in a real window: a page that loads the bridge and runs `script` once the
// bridge is ready, with the services of the host; `body` goes into the page's markup and `files`
// (by their path in the application folder) beside it. Log lines the page writes through the
// console service reach `log`.
class ServiceHarness {
 public:
  ServiceHarness(const std::string& script, const std::string& preferences = "",
                 std::deque<ScriptedAnswer> answers = {}, const std::string& body = "",
                 const std::map<std::string, std::string>& files = {});
  ~ServiceHarness();

  // Runs the main loop until `done` holds or `seconds` have passed; answers `done()`.
  bool waitFor(const std::function<bool()>& done, double seconds = 10);
  // Waits for a log line that contains `part`.
  bool waitForLog(const std::string& part, double seconds = 10);
  // The main loop runs for `seconds` whatever happens.
  void spend(double seconds);

  LinuxPlatform& platform() { return *platform_; }
  LinuxView& webView();
  LinuxView& root();
  GtkWindow* window() const { return window_; }

  LogCapture log;
  // What the host handed to the desktop.
  std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();

 private:
  TestApp app_;
  std::unique_ptr<LinuxPlatform> platform_;
  std::unique_ptr<AppDelegate> delegate_;
  GtkWindow* window_ = nullptr;
};

// The first button, in any open window, whose label is `label`; null when none is.
GtkWidget* findButton(const std::string& label);

}  // namespace tvl::test
