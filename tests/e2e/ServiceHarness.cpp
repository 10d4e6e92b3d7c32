/*
 * Puts an application folder together, starts the GTK platform and the app delegate on it in an
 * 800 by 600 window, and lets a test drive the running app from its own thread. The page written
 * here runs the test's script once the bridge is ready and reports through console lines that
 * start with "E2E: ", which the waits look for in the log. The host makes progress while the main
 * loop is iterated, so a test has to pass time through the harness's waits and not by sleeping.
 */
#include "ServiceHarness.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/AppFolderTemplate.h"
#include "app/InstallLayout.h"
#include "platform/WebView.h"
#include "runtime/TVLViewController.h"

namespace tvl::test {

namespace {

// Each test's preferences are appended after this text. A test may repeat an element that is
// already here, such as the content or scheme entry, and relies on the later one winning.
constexpr const char* kFeatures = R"(
  <content src="index.html" />
  <preference name="scheme" value="app" />
  <preference name="hostname" value="localhost" />
  <feature name="TVLWebViewEngine"><param name="ios-package" value="TVLWebViewEngine" /></feature>
  <feature name="IntentAndNavigationFilter"><param name="ios-package" value="TVLIntentAndNavigationFilter" /><param name="onload" value="true" /></feature>
  <feature name="Console"><param name="ios-package" value="TVLLogger" /></feature>
  <feature name="StatusBar"><param name="ios-package" value="TVLStatusBar" /><param name="onload" value="true" /></feature>
  <feature name="Notification"><param name="ios-package" value="TVLNotification" /></feature>
  <feature name="Toast"><param name="ios-package" value="Toast" /></feature>
  <feature name="SocialSharing"><param name="ios-package" value="SocialSharing" /></feature>
  <feature name="SQLitePlugin"><param name="ios-package" value="SQLitePlugin" /></feature>
  <feature name="NetworkStatus"><param name="ios-package" value="TVLConnection" /></feature>
)";

// A path that cannot be opened gives an empty string and no error: the page then has no bridge,
// and the first sign is a wait that times out.
std::string bridgeScript() {
  std::ifstream in(TAVOLIN_JS_PATH);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The script becomes the body of an async function, so it may use await and return early. The
// body's markup stands before the inline script, so its elements exist when the script runs. A
// literal closing script tag in the script would end the element early.
std::string page(const std::string& script, const std::string& body) {
  return "<!doctype html><html><head><meta charset='utf-8'><script src='tavolin.js'></script>"
         "</head><body style='margin:0;background:#fff'><h1>E2E</h1>" + body + "<script>\n"
         "const report = (line) => tavolin.console.log('E2E: ' + line);\n"
         "document.addEventListener('deviceready', async () => {\n" +
         script + "\n});\n</script></body></html>";
}

// Searches depth first. A button whose label differs, or that has none because it holds another
// child, is still searched for buttons inside it. The result is borrowed from the widget tree.
GtkWidget* findIn(GtkWidget* widget, const std::string& label) {
  if (GTK_IS_BUTTON(widget)) {
    const char* text = gtk_button_get_label(GTK_BUTTON(widget));
    if (text && label == text) return widget;
  }
  for (auto* child = gtk_widget_get_first_child(widget); child;
       child = gtk_widget_get_next_sibling(child)) {
    if (auto* found = findIn(child, label)) return found;
  }
  return nullptr;
}

}  // namespace

ServiceHarness::ServiceHarness(const std::string& script, const std::string& preferences,
                               std::deque<ScriptedAnswer> answers, const std::string& body,
                               const std::map<std::string, std::string>& files) {
  app_.writeConfig(std::string(kFeatures) + preferences);
  app_.write("Info.json", R"({"CFBundleIdentifier": "org.tavolin.e2e.services",
                             "CFBundleDisplayName": "Services"})");
  app_.write("www/tavolin.js", bridgeScript());
  app_.write("www/index.html", page(script, body));
  app_.write("TVLNotification.bundle/beep.wav", AppFolderTemplate::beepWAV());
  for (const auto& [path, content] : files) app_.write(path, content);
  LinuxPlatformOptions options;
  options.appFolder = app_.root();
  options.webProcessDirectory = InstallLayout::webProcessDirectory();
  options.windowSize = Size{800, 600};
  platform_ = std::make_unique<LinuxPlatform>(std::move(options));
  // Without scripted answers the platform's own presenter stays, so dialogs open as real windows
  // whose buttons findButton can reach.
  if (!answers.empty())
    platform_->platform.alertPresenter =
        std::make_shared<ScriptedAlertPresenter>(platform_->alerts, std::move(answers));
  platform_->platform.systemOpener = opener;
  window_ = GTK_WINDOW(gtk_window_new());
  gtk_window_set_default_size(window_, 800, 600);
  gtk_window_set_child(window_, platform_->viewTree->rootWidget());
  platform_->setWindow(window_);
  // Built after the presenter, the opener and the window are in place, because the delegate is
  // given the platform with them.
  delegate_ = std::make_unique<AppDelegate>(platform_->platform);
  delegate_->applicationWillFinishLaunchingWithOptions(json::object());
  delegate_->applicationDidFinishLaunchingWithOptions(json::object());
  gtk_window_present(window_);
  // The appearance calls below follow the mapping of the window. After five seconds without it the
  // constructor goes on all the same.
  waitFor([this] { return gtk_widget_get_mapped(GTK_WIDGET(window_)); }, 5);
  if (auto controller = delegate_->viewController()) {
    controller->viewWillAppear();
    controller->viewDidAppear();
  }
}

ServiceHarness::~ServiceHarness() {
  // The delegate goes while the window and the platform it was built on still exist. The short
  // spell of main loop then handles what the window's destruction queued, before the platform goes
  // too. The log, the opener and the application folder are members declared earlier, so they
  // outlive all three.
  delegate_.reset();
  gtk_window_destroy(window_);
  spend(0.1);
  platform_.reset();
}

bool ServiceHarness::waitFor(const std::function<bool()>& done, double seconds) {
  // The monotonic clock counts microseconds, so 10 seconds become 10,000,000, and a change of the
  // system time does not move the deadline.
  gint64 end = g_get_monotonic_time() + gint64(seconds * 1e6);
  // The condition is tested before the deadline, so it gets one try even with zero seconds. It
  // runs again on every turn, which lets callers store what they found in it.
  while (!done()) {
    if (g_get_monotonic_time() >= end) return false;
    // The iteration does not block, so the deadline is noticed even when no event arrives. The
    // millisecond of sleep keeps the loop from taking a whole processor.
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
  return true;
}

bool ServiceHarness::waitForLog(const std::string& part, double seconds) {
  // The whole log so far is searched, so a line that came before the call ends the wait at once.
  if (waitFor([&] { return log.count(part) > 0; }, seconds)) return true;
  // What the host said instead shows why.
  for (const auto& line : log.lines()) std::fprintf(stderr, "log: %s\n", line.c_str());
  return false;
}

void ServiceHarness::spend(double seconds) {
  waitFor([] { return false; }, seconds);
}

LinuxView& ServiceHarness::webView() {
  // The cast to a reference throws std::bad_cast if the view is of another type. The delegate must
  // already have its view controller.
  return dynamic_cast<LinuxView&>(*delegate_->viewController()->webView());
}

LinuxView& ServiceHarness::root() { return dynamic_cast<LinuxView&>(*platform_->viewTree->rootView()); }

GtkWidget* findButton(const std::string& label) {
  auto* windows = gtk_window_get_toplevels();
  for (guint i = 0; i < g_list_model_get_n_items(windows); ++i) {
    // The list model hands out a new reference for each item, which adopt takes over and releases.
    // The list itself belongs to GTK and is not released.
    auto window = GRef<GtkWidget>::adopt(GTK_WIDGET(g_list_model_get_item(windows, i)));
    if (auto* found = findIn(window.get(), label)) return found;
  }
  return nullptr;
}

}  // namespace tvl::test
