#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/NotificationCenter.h"
#include "platform/WebView.h"
#include "runtime/TVLPlugin.h"
#include "runtime/TVLSettings.h"
#include "runtime/TVLWebViewEngineProtocol.h"

namespace tvl {

class TVLURLSchemeHandler;
class TVLWebViewUIDelegate;
class TVLWebViewWeakScriptMessageHandler;

// Owns the web view the site runs in: configures it from the preferences, serves local
// content as file URLs or over the application's scheme, hands the page's bridge messages to
// the command queue, decides navigations with the plugins, and recovers from failed loads and
// dead pages. Main thread only.
class TVLWebViewEngine : public TVLPlugin,
                         public TVLWebViewEngineProtocol,
                         public ScriptMessageHandler,
                         public NavigationDelegate {
 public:
  TVLWebViewEngine();
  ~TVLWebViewEngine() override;

  bool initWithFrame(Rect frame) override;
  bool initWithFrame(Rect frame, WebViewConfiguration configuration);
  void pluginInitialize() override;

  WebViewConfiguration createConfigurationFromSettings(const TVLSettings* settings) const;
  void updateSettings(const TVLSettings& settings);
  void updateWithInfo(const TVLWebViewEngineUpdateInfo& info) override;

  std::optional<NavigationId> loadRequest(const URLRequest& request) override;
  std::optional<NavigationId> loadHTMLString(const std::string& html,
                                             const std::optional<std::string>& baseURL) override;
  void evaluateJavaScript(PageScript script, WebView::EvaluationCompletion completion) override;
  std::string URL() const override;
  bool canLoadRequest(const URLRequest& request) const override;
  static bool defaultResourcePolicyForURL(const std::string& url);
  bool shouldReloadWebView() const;
  static bool shouldReloadWebView(const std::string& url, const std::optional<std::string>& title);
  // The scheme the site is served under, in lower case: none for file URLs, and "app" in place
  // of a scheme that the web view serves itself.
  static std::optional<std::string> localContentScheme(
      const TVLSettings& settings, const std::function<bool(const std::string&)>& servedByWebView);
  void onAppWillEnterForeground();

  // Action: argument 0 (a number or boolean) turns the back and forward swipes on or off.
  void allowsBackForwardNavigationGestures(const TVLInvokedUrlCommand& command);

  // The bridge intake.
  void didReceiveScriptMessage(const ScriptMessage& message) override;

  void decidePolicyForNavigationAction(WebView& webView, const NavigationAction& action,
                                       std::function<void(bool)> decide) override;
  void didStartProvisionalNavigation(WebView& webView, NavigationId navigation) override;
  void didFinishNavigation(WebView& webView, NavigationId navigation) override;
  void didFailProvisionalNavigation(WebView& webView, NavigationId navigation,
                                    const WebError& error) override;
  void didFailNavigation(WebView& webView, NavigationId navigation, const WebError& error) override;
  void webContentProcessDidTerminate(WebView& webView) override;
  bool shouldAllowDownload(WebView& webView, const std::string& url,
                           const ScriptFrame& document) override;
  void didFinishDownload(WebView& webView, const std::string& url,
                         const std::filesystem::path& path) override;
  void didFailDownload(WebView& webView, const std::string& url, const WebError& error) override;

  std::shared_ptr<WebView> engineWebView() const override { return engineWebView_; }
  std::shared_ptr<WebView> webView() const override { return engineWebView_; }

 private:
  void chooseLocalContentOrigin(const TVLSettings& settings);
  void createWebView(const TVLSettings& settings);
  UserScript servicesScript() const;
  std::optional<std::filesystem::path> siteFolder() const;
  // The file URL as served over the application's scheme.
  std::string appSchemeURLForFileURL(const class URL& fileURL) const;
  std::string appSchemePathForFile(const std::string& path) const;
  // The application's own origin as a base URL: the root of its scheme, or the site folder.
  std::optional<std::string> ownOriginBaseURL() const;
  void loadErrorPage(WebView& webView, NavigationId failed, const WebError& error);
  bool trusts(const ScriptFrame& frame) const;
  // A document of the app's origin, or in file-scheme mode a file of the site.
  bool isOwnDocument(const ScriptFrame& frame) const;
  // A blob: URL that a document of the app's origin made.
  bool isOwnBlob(const std::string& url) const;
  bool isInsideSite(const std::string& path) const;

  std::shared_ptr<WebView> engineWebView_;
  std::shared_ptr<TVLWebViewUIDelegate> uiDelegate_;
  std::shared_ptr<TVLURLSchemeHandler> schemeHandler_;
  std::optional<std::string> TVL_ASSETS_URL_;
  bool tvlIsFileScheme_ = true;
  std::optional<WebViewConfiguration> configuration_;

  Rect frame_;
  std::shared_ptr<TVLWebViewWeakScriptMessageHandler> messageHandler_;
  // The error page's own navigation, so that its failure does not load it again.
  const WebView* errorPageWebView_ = nullptr;
  std::optional<NavigationId> errorPageNavigation_;
  Observation foregroundObservation_;
};

}  // namespace tvl
