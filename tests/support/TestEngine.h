#pragma once

#include <memory>

#include "platform/WebView.h"
#include "runtime/TVLPlugin.h"
#include "runtime/TVLWebViewEngineProtocol.h"

namespace tvl::test {

// The least an engine does: a web view from the platform, loads passed straight to it, the
// page's "tavolin" messages run by the command queue, and page-did-load posted when the sim
// web view finishes a navigation. Registered as "TestEngine"; a test's config.xml picks it with
// the preference "TavolinWebViewEngine" where the real engine would get in the way.
class TestEngine : public TVLPlugin,
                   public TVLWebViewEngineProtocol,
                   public ScriptMessageHandler,
                   public NavigationDelegate {
 public:
  bool initWithFrame(Rect frame) override;
  void pluginInitialize() override;
  std::optional<NavigationId> loadRequest(const URLRequest& request) override;
  std::optional<NavigationId> loadHTMLString(const std::string& html,
                                             const std::optional<std::string>& baseURL) override;
  void evaluateJavaScript(PageScript script, WebView::EvaluationCompletion completion) override;
  std::string URL() const override;
  bool canLoadRequest(const URLRequest& request) const override;
  void updateWithInfo(const TVLWebViewEngineUpdateInfo&) override {}
  std::shared_ptr<WebView> engineWebView() const override { return webView_; }

  void didReceiveScriptMessage(const ScriptMessage& message) override;
  void decidePolicyForNavigationAction(WebView&, const NavigationAction&,
                                       std::function<void(bool)> decide) override {
    decide(true);
  }
  void didFinishNavigation(WebView& webView, NavigationId) override;

  // Engines named in a test's config.xml that refuse every request, to test the fallback.
  static bool refuseRequests;

 private:
  Rect frame_;
  std::shared_ptr<WebView> webView_;
};

}  // namespace tvl::test
