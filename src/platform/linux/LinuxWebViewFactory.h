#pragma once

#include <webkit/webkit.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "LinuxHandles.h"
#include "platform/WebView.h"

namespace tvl {

class LinuxWebView;

// Makes WebKitGTK web views. One web context per process pool; each context serves the schemes
// of the configurations made on it, marked secure and CORS-enabled so that the page's fetch and
// XHR reach them, and display-isolated so that only their own documents do. Main thread only.
class LinuxWebViewFactory : public WebViewFactory {
 public:
  struct Options {
    // WebDriver may drive the web views.
    bool automation = false;
    std::string applicationName;
    // Scripts that run in every page of every web view (a self-test switch).
    std::vector<UserScript> extraUserScripts;
    // The site folder whose media files the pages play over the served schemes, and the folder
    // of the web-process module that plays them; no media of those schemes without both.
    std::filesystem::path mediaRoot;
    std::filesystem::path webProcessDirectory;
    // The folders whose files pages may play by absolute path ("/_app_file_").
    std::vector<std::filesystem::path> appFileRoots;
    // Where the lines of the pages' consoles go; nowhere when empty.
    std::function<void(const std::string&)> pageLog;
  };

  // Lets the pages' media elements play URLs of `scheme`. It changes the environment, so it is
  // called before any thread starts, and before the first web view.
  static void allowMediaScheme(const std::string& scheme);
  // Whether the web view serves the scheme itself (http, file, data and the like).
  static bool servesURLScheme(const std::string& scheme);
  // Whether the web processes' sandbox can be given the site's and the application's folders;
  // without them the pages play no media of the served schemes.
  static bool sandboxTakesPaths();

  explicit LinuxWebViewFactory(Options options);
  ~LinuxWebViewFactory() override;

  std::shared_ptr<WebView> makeWebView(Rect frame,
                                       const WebViewConfiguration& configuration) override;
  bool handlesURLScheme(const std::string& scheme) const override;

  // While set, the next web view made is a window that `opener`'s page opened: it shares the
  // opener's process, content manager and settings.
  void setOpener(LinuxWebView* opener) { opener_ = opener; }

 private:
  struct Context {
    GRef<WebKitWebContext> context;
    std::set<std::string> schemes;
    SignalConnection automationStarted;
    SignalConnection initializeExtensions;
  };

  Context& contextFor(const void* pool);
  void registerSchemes(Context& context, const WebViewConfiguration& configuration);
  static void serve(WebKitURISchemeRequest* request, gpointer);
  GtkWidget* viewForAutomation();
  void prepareWebProcess(Context& context);
  void watchDownloads(WebKitNetworkSession* session);

  Options options_;
  std::map<const void*, Context> contexts_;
  LinuxWebView* opener_ = nullptr;
  std::vector<std::weak_ptr<LinuxWebView>> made_;
  std::vector<SignalConnection> sessionConnections_;
  // The network sessions whose downloads are watched, each once.
  std::map<WebKitNetworkSession*, SignalConnection> downloadWatches_;
};

}  // namespace tvl
