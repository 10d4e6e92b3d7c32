#pragma once

#include <webkit/webkit.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/WebView.h"
#include "platform/linux/GObjectPtr.h"
#include "platform/linux/LinuxView.h"

namespace tvl {

class LinuxWebViewFactory;

// The web view over WebKitGTK: a WebKitWebView as the main child of the view's overlay.
// Main thread only.
class LinuxWebView : public WebView, public LinuxView,
                     public std::enable_shared_from_this<LinuxWebView> {
 public:
  // `webView` is a new WebKitWebView whose content manager this view fills, unless it shares
  // the content manager of the view that opened it (`sharesContent`).
  LinuxWebView(Rect frame, WebViewConfiguration configuration, WebKitWebView* webView,
               LinuxWebViewFactory& factory, bool sharesContent);
  ~LinuxWebView() override;

  static LinuxWebView* from(WebKitWebView* webView);
  WebKitWebView* webKitView() const { return webView_.get(); }

  NavigationId loadRequest(const URLRequest& request) override;
  NavigationId loadFileURL(const std::string& url, const std::string& readAccessURL) override;
  NavigationId loadHTMLString(const std::string& html,
                              const std::optional<std::string>& baseURL) override;
  NavigationId reload() override;
  void evaluateJavaScript(const std::string& script, EvaluationCompletion completion) override;
  std::string URL() const override;
  std::optional<std::string> title() const override;
  const WebViewConfiguration& configuration() const override { return configuration_; }
  void addScriptMessageHandler(std::weak_ptr<ScriptMessageHandler> handler,
                               const std::string& name) override;
  void setNavigationDelegate(NavigationDelegate* delegate) override { navigationDelegate_ = delegate; }
  void setUIDelegate(WebUIDelegate* delegate) override { uiDelegate_ = delegate; }
  void setCustomUserAgent(const std::string& userAgent) override;
  void setInspectable(bool inspectable) override;
  void setAllowsBackForwardNavigationGestures(bool allows) override;
  bool allowsBackForwardNavigationGestures() const override;
  void setAllowsLinkPreview(bool allows) override { allowsLinkPreview_ = allows; }
  void setMinimumFontSize(double size) override;
  void setScrollSettings(const ScrollSettings& settings) override { scrollSettings_ = settings; }
  ScrollSettings scrollSettings() const override { return scrollSettings_; }
  void setBackgroundColor(Color color) override;
  bool suppressLongPress(const LongPressSuppression& suppression) override;

  NavigationDelegate* navigationDelegate() const override { return navigationDelegate_; }
  WebUIDelegate* uiDelegate() const override { return uiDelegate_; }
  // A request of the page to one of the configuration's schemes.
  void startSchemeTask(WebKitURISchemeRequest* request);

 protected:
  GtkWidget* focusWidget() const override { return GTK_WIDGET(webView_.get()); }

 private:
  struct PendingEvaluation {
    std::string script;
    EvaluationCompletion completion;
  };

  void installContent();
  void connectSignals();
  NavigationId beginLoad();
  void run(PendingEvaluation evaluation);
  void loadChanged(WebKitLoadEvent event);
  gboolean loadFailed(WebKitLoadEvent event, GError* error);
  gboolean decidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
  gboolean scriptDialog(WebKitScriptDialog* dialog);
  GtkWidget* create(WebKitNavigationAction* action);
  void applyUserAgent();

  WebViewConfiguration configuration_;
  GObjectPtr<WebKitWebView> webView_;
  LinuxWebViewFactory& factory_;
  bool sharesContent_;
  std::vector<SignalConnection> connections_;
  NavigationDelegate* navigationDelegate_ = nullptr;
  WebUIDelegate* uiDelegate_ = nullptr;
  std::optional<std::string> customUserAgent_;
  std::string defaultUserAgent_;
  bool allowsLinkPreview_ = true;
  ScrollSettings scrollSettings_;
  NavigationId nextNavigation_ = 1;
  NavigationId pendingNavigation_ = 0;
  NavigationId currentNavigation_ = 0;
  bool currentFailed_ = false;
  bool committed_ = false;
  // Scripts asked for before the first page has loaded run once it has.
  bool firstPageLoaded_ = false;
  std::deque<PendingEvaluation> pendingEvaluations_;
  GObjectPtr<GtkGesture> longPress_;
};

}  // namespace tvl
