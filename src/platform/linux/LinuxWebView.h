#pragma once

#include <webkit/webkit.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "LinuxDownloadNames.h"
#include "GLibSource.h"
#include "LinuxHandles.h"
#include "LinuxLargeTextChannel.h"
#include "LinuxNavigationNotes.h"
#include "LinuxView.h"
#include "platform/WebView.h"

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
  // The ports that WebKit never connects to (the Fetch standard's bad ports).
  static bool refusesPortOf(const std::string& url);
  WebKitWebView* webKitView() const { return webView_.get(); }

  void setBackgroundColor(Color color) override;
  // A request of the page to one of the configuration's schemes.
  void startSchemeTask(WebKitURISchemeRequest* request);
  // Whether one of the configuration's handlers serves `url`, and the start of one such request
  // that the host makes itself.
  bool servesScheme(const std::string& url) const;
  void runSchemeTask(std::shared_ptr<SchemeTask> task);
  // The document that started a download of `url`, as far as WebKit lets it be known.
  ScriptFrame downloadStarter(const std::string& url) const;
  // The name that a clicked link of the page gave a download of `url`, if one did.
  std::optional<std::string> takeDownloadName(const std::string& url) {
    return downloadNames_.take(url);
  }

 protected:
  GtkWidget* focusWidget() const override { return GTK_WIDGET(webView_.get()); }

  NavigationId doLoadRequest(const URLRequest& request) override;
  NavigationId doLoadFileURL(const std::string& url, const std::string& readAccessURL) override;
  NavigationId doLoadHTMLString(const std::string& html,
                                const std::optional<std::string>& baseURL) override;
  NavigationId doReload() override;
  void doEvaluateJavaScript(std::string script, EvaluationCompletion completion) override;
  void doAddScriptMessageName(const std::string& name) override;
  std::string currentURL() const override;
  std::optional<std::string> currentTitle() const override;
  void applyUserAgent() override;
  void applyInspectable() override;
  void applyBackForwardNavigationGestures() override;
  void applyMinimumFontSize() override;
  bool doSuppressLongPress(const LongPressSuppression& suppression) override;
  std::optional<std::string> deliverValue(std::string& json) override;
  bool canDeliverValues(const PageScript& script) const override;

 private:
  void installContent();
  void connectSignals();
  NavigationId beginLoad();
  void reloadWhenDescriptorsAllow();
  void loadChanged(WebKitLoadEvent event);
  gboolean loadFailed(WebKitLoadEvent event, GError* error);
  gboolean decidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
  void failRefusedPort(const std::string& url);
  gboolean decideResponse(WebKitResponsePolicyDecision* decision);
  bool isMainFrameWindowRequest(const std::string& url, bool gesture);
  LinuxNavigationNotes& notes();
  void watchNavigations(WebKitUserContentManager* content);
  gboolean scriptDialog(WebKitScriptDialog* dialog);
  gboolean userMessage(WebKitUserMessage* message);
  void receiveCommand(WebKitUserMessage* message);
  void valuesTaken(int count);
  void webProcessDidEnd(WebKitWebProcessTerminationReason reason);
  GtkWidget* create(WebKitNavigationAction* action);

  GRef<WebKitWebView> webView_;
  LinuxWebViewFactory& factory_;
  bool sharesContent_;
  std::vector<SignalConnection> connections_;
  std::string defaultUserAgent_;
  NavigationId nextNavigation_ = 1;
  NavigationId pendingNavigation_ = 0;
  NavigationId currentNavigation_ = 0;
  bool currentFailed_ = false;
  bool committed_ = false;
  // A load the host asked for has not committed yet: navigations now are the main frame's.
  bool hostLoadPending_ = false;
  // The last answer to a navigation that WebKit asked about, and whether its frame is the main
  // one: an answer it does not show becomes a download.
  std::string lastResponseURL_;
  bool lastResponseInMainFrame_ = false;
  LinuxNavigationNotes notes_;
  // Navigations that a frame of another origin may have started for the main frame, until the
  // next document commits.
  std::set<std::string> foreignStarts_;
  // The current load was refused on its answer; its failure is not told.
  bool refusedMainFrameLoad_ = false;
  GRef<GtkGesture> longPress_;
  LinuxLargeTextChannel largeTexts_;
  LinuxDownloadNames downloadNames_;
  // A reload that waits for descriptors to start a web process with.
  GLibSource retriedReload_;
  // The handlers whose relays this view installed.
  std::set<std::string> relayedNames_;
};

}  // namespace tvl
