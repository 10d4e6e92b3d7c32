#pragma once

#include <webkit/webkit.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/WebView.h"
#include "platform/linux/GObjectPtr.h"

namespace tvl {

class LinuxWebView;

// Makes WebKitGTK web views. One web context per process pool; each context serves the schemes
// of the configurations made on it, marked secure and CORS-enabled so that the page's fetch and
// XHR reach them. Main thread only.
class LinuxWebViewFactory : public WebViewFactory {
 public:
  // With `automation`, WebDriver may drive the web views.
  // `extraUserScripts` run in every page of every web view made (a self-test switch).
  explicit LinuxWebViewFactory(bool automation = false, std::string applicationName = {},
                               std::vector<UserScript> extraUserScripts = {});
  ~LinuxWebViewFactory() override;

  std::shared_ptr<WebView> makeWebView(Rect frame,
                                       const WebViewConfiguration& configuration) override;
  bool handlesURLScheme(const std::string& scheme) const override;

  // While set, the next web view made is a window that `opener`'s page opened: it shares the
  // opener's process, content manager and settings.
  void setOpener(LinuxWebView* opener) { opener_ = opener; }

 private:
  struct Context {
    GObjectPtr<WebKitWebContext> context;
    std::set<std::string> schemes;
    SignalConnection automationStarted;
  };

  Context& contextFor(const void* pool);
  void registerSchemes(Context& context, const WebViewConfiguration& configuration);
  static void serve(WebKitURISchemeRequest* request, gpointer);
  GtkWidget* viewForAutomation();

  bool automation_;
  std::string applicationName_;
  std::vector<UserScript> extraUserScripts_;
  std::map<const void*, Context> contexts_;
  LinuxWebView* opener_ = nullptr;
  std::vector<std::weak_ptr<LinuxWebView>> made_;
  std::vector<SignalConnection> sessionConnections_;
};

}  // namespace tvl
