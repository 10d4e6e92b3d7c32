#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/MainThread.h"
#include "platform/MessageText.h"
#include "platform/OpenedFile.h"
#include "platform/PageScript.h"
#include "platform/View.h"

namespace tvl {

class WebView;

// The host's numbering of navigation causes.
enum class NavigationType : int {
  LinkActivated = 0,
  FormSubmitted = 1,
  BackForward = 2,
  Reload = 3,
  FormResubmitted = 4,
  Other = -1,
};

struct URLRequest {
  std::string url;
  double timeoutInterval = 60;
  // The URL of the top-level document the request loads into: the request's own URL for a
  // main-frame navigation, the page's URL for a sub-frame; empty when not known.
  std::string mainDocumentURL = {};
  std::string httpMethod = "GET";
  // The request follows a redirect of an earlier one.
  bool isRedirect = false;
  // The origin or the URL of the document that made a scheme request ("https://example.com",
  // "null"), as the engine tells it; empty when it does not.
  std::string initiator = {};
};

struct NavigationAction {
  URLRequest request;
  NavigationType navigationType = NavigationType::Other;
  bool targetsMainFrame = true;
  // False when a frame inside the page asked, as far as the web view can tell.
  bool sourceIsMainFrame = true;
};

struct WindowFeatures {
  std::optional<double> width;
  std::optional<double> height;
};

// The document a script message comes from, as the web view saw it: the page's own scripts
// cannot change it.
struct ScriptFrame {
  bool isMainFrame = true;
  std::string origin;  // "app://localhost", "https://example.com", "null"
  std::string url;
};

struct ScriptMessage {
  std::string name;
  // The page posts text: its relay and its page module encode whatever they send.
  MessageText body;
  ScriptFrame frame = {};
};

struct WebError {
  int code = 0;
  std::string localizedDescription;
};

using NavigationId = std::uint64_t;

enum class UserScriptInjectionTime { DocumentStart, DocumentEnd };

struct UserScript {
  std::string source;
  UserScriptInjectionTime injectionTime = UserScriptInjectionTime::DocumentStart;
  bool forMainFrameOnly = true;
};

// One request of the page to a scheme the host serves, answered in this order: one response,
// at most one body, one finish.
struct SchemeResponse {
  std::string url;
  // HTTP responses carry a status and header fields; plain ones a MIME type and length.
  bool isHTTP = true;
  int statusCode = 200;
  std::map<std::string, std::string> headerFields;
  std::string mimeType;
  std::int64_t expectedContentLength = -1;
};

class SchemeTask {
 public:
  virtual ~SchemeTask() = default;
  virtual const URLRequest& request() const = 0;
  virtual void didReceiveResponse(const SchemeResponse& response) = 0;
  virtual void didReceiveData(std::vector<std::uint8_t> data) = 0;
  // The body is the open file; a platform may stream it instead of reading it whole.
  virtual void didReceiveFile(OpenedFile file) { didReceiveData(file.read(0, file.size())); }
  virtual void didFinish() = 0;
};

class SchemeHandler {
 public:
  virtual ~SchemeHandler() = default;
  virtual void startURLSchemeTask(WebView& webView, std::shared_ptr<SchemeTask> task) = 0;
  virtual void stopURLSchemeTask(WebView& webView, std::shared_ptr<SchemeTask> task) = 0;
};

class ScriptMessageHandler {
 public:
  virtual ~ScriptMessageHandler() = default;
  virtual void didReceiveScriptMessage(const ScriptMessage& message) = 0;
};

enum MediaTypes : unsigned { MediaTypesNone = 0, MediaTypesAudio = 1, MediaTypesVideo = 2,
                             MediaTypesAll = 3 };
enum class ContentMode { Recommended, Mobile, Desktop };

struct WebViewConfiguration {
  // Web views made with the same pool share their content processes.
  const void* processPool = nullptr;
  // Handlers are held weakly, so that the page's channel does not keep its receiver alive.
  std::map<std::string, std::weak_ptr<ScriptMessageHandler>> scriptMessageHandlers;
  std::vector<UserScript> userScripts;
  std::map<std::string, std::shared_ptr<SchemeHandler>> schemeHandlers;
  bool allowsInlineMediaPlayback = false;
  unsigned mediaTypesRequiringUserActionForPlayback = MediaTypesAll;
  bool suppressesIncrementalRendering = false;
  bool allowsAirPlayForMediaPlayback = true;
  std::string applicationNameForUserAgent;
  ContentMode preferredContentMode = ContentMode::Recommended;
  bool limitsNavigationsToAppBoundDomains = false;
  double minimumFontSize = 0;
};

// Called on the main thread; each decision handler exactly once.
class NavigationDelegate {
 public:
  virtual ~NavigationDelegate() = default;
  virtual void decidePolicyForNavigationAction(WebView& webView, const NavigationAction& action,
                                               std::function<void(bool allow)> decide) = 0;
  virtual void didStartProvisionalNavigation(WebView&, NavigationId) {}
  virtual void didFinishNavigation(WebView&, NavigationId) {}
  virtual void didFailProvisionalNavigation(WebView&, NavigationId, const WebError&) {}
  virtual void didFailNavigation(WebView&, NavigationId, const WebError&) {}
  virtual void webContentProcessDidTerminate(WebView&) {}
  // Whether the download of `url` that `document` started may be saved; none may unless the
  // delegate says so. A backend tells the document as far as its engine lets it know.
  virtual bool shouldAllowDownload(WebView&, const std::string& url, const ScriptFrame& document) {
    (void)url;
    (void)document;
    return false;
  }
  // An allowed download was saved as `path`, or failed.
  virtual void didFinishDownload(WebView&, const std::string&, const std::filesystem::path&) {}
  virtual void didFailDownload(WebView&, const std::string&, const WebError&) {}
};

// The page's own panels and windows. Each completion runs exactly once.
class WebUIDelegate {
 public:
  virtual ~WebUIDelegate() = default;
  virtual void runJavaScriptAlertPanel(WebView& webView, const std::string& message,
                                       std::function<void()> completion) = 0;
  virtual void runJavaScriptConfirmPanel(WebView& webView, const std::string& message,
                                         std::function<void(bool)> completion) = 0;
  virtual void runJavaScriptTextInputPanel(
      WebView& webView, const std::string& prompt, const std::string& defaultText,
      std::function<void(std::optional<std::string>)> completion) = 0;
  // A new web view for the page to open a window in, made with `configuration`; or nothing.
  virtual std::shared_ptr<WebView> createWebView(WebView& webView,
                                                 const WebViewConfiguration& configuration,
                                                 const NavigationAction& action,
                                                 const WindowFeatures& features) = 0;
  virtual void webViewDidClose(WebView& webView) = 0;
};

// Long presses of at least `minimumPressDuration` seconds that move less than
// `allowableMovement` points are claimed and dropped, so that no selection or link menu starts.
struct LongPressSuppression {
  double minimumPressDuration = 0.5;
  double allowableMovement = 10;
};

struct ScrollSettings {
  bool bounces = true;
  bool alwaysBounceVertical = false;
  bool alwaysBounceHorizontal = false;
  bool fastDeceleration = false;
};

// The view that runs the page. The rules every backend keeps live here, once: scripts asked for
// before the page's document is ready wait for it and then run in request order; each navigation
// decision is answered exactly once; a page panel whose completion is dropped answers with its
// default. A backend supplies the protected hooks and reports what its page does through the
// protected calls. Main thread only.
class WebView : public virtual View {
 public:
  using EvaluationCompletion =
      std::function<void(const nlohmann::json& value, const std::optional<WebError>& error)>;

  ~WebView() override;
  WebView(const WebView&) = delete;
  WebView& operator=(const WebView&) = delete;

  NavigationId loadRequest(const URLRequest& request) {
    TVL_ASSERT_MAIN_THREAD();
    return doLoadRequest(request);
  }
  NavigationId loadFileURL(const std::string& url, const std::string& readAccessURL) {
    TVL_ASSERT_MAIN_THREAD();
    return doLoadFileURL(url, readAccessURL);
  }
  NavigationId loadHTMLString(const std::string& html, const std::optional<std::string>& baseURL) {
    TVL_ASSERT_MAIN_THREAD();
    return doLoadHTMLString(html, baseURL);
  }
  NavigationId reload() {
    TVL_ASSERT_MAIN_THREAD();
    return doReload();
  }
  // Runs in the page in call order, once its document is ready; the completion gets a string, a
  // number or null. A script asked for while a document is ready is for that document alone:
  // when another replaces it first, the script does not run and its completion gets an error.
  void evaluateJavaScript(PageScript script, EvaluationCompletion completion);

  std::string URL() const { return currentURL(); }  // empty when there is none
  std::optional<std::string> title() const { return currentTitle(); }
  const WebViewConfiguration& configuration() const { return configuration_; }

  void addScriptMessageHandler(std::weak_ptr<ScriptMessageHandler> handler, const std::string& name);
  void setNavigationDelegate(NavigationDelegate* delegate) { navigationDelegate_ = delegate; }
  NavigationDelegate* navigationDelegate() const { return navigationDelegate_; }
  void setUIDelegate(WebUIDelegate* delegate) { uiDelegate_ = delegate; }
  WebUIDelegate* uiDelegate() const { return uiDelegate_; }

  void setCustomUserAgent(const std::string& userAgent);
  const std::optional<std::string>& customUserAgent() const { return customUserAgent_; }
  void setInspectable(bool inspectable);
  bool isInspectable() const { return inspectable_; }
  void setAllowsBackForwardNavigationGestures(bool allows);
  bool allowsBackForwardNavigationGestures() const { return allowsBackForwardGestures_; }
  void setAllowsLinkPreview(bool allows) { allowsLinkPreview_ = allows; }
  bool allowsLinkPreview() const { return allowsLinkPreview_; }
  void setMinimumFontSize(double size);
  double minimumFontSize() const { return minimumFontSize_; }
  void setScrollSettings(const ScrollSettings& settings) { scrollSettings_ = settings; }
  ScrollSettings scrollSettings() const { return scrollSettings_; }
  // Installs the suppression on the view that shows the page's content; false when the web
  // view has no such view (yet), and nothing is installed.
  bool suppressLongPress(const LongPressSuppression& suppression) {
    return doSuppressLongPress(suppression);
  }

  // True once the current document can run the host's scripts.
  bool isDocumentReady() const { return documentReady_; }

 protected:
  explicit WebView(WebViewConfiguration configuration);

  // What the page did, as the backend sees it.
  // A new main-frame document replaced the old one: scripts wait until it is ready.
  void documentDidStart();
  // The document was parsed (its DOMContentLoaded) or loaded in full: waiting scripts run.
  void documentDidBecomeReady();
  // A message the page posted; a main-frame message tells that the document is ready.
  void didReceiveScriptMessage(const ScriptMessage& message);
  // The backend can take more values: scripts that waited for it run.
  void valuesDidDrain() { runWaiting(); }
  // Asks the navigation delegate; `answer` runs exactly once: with the delegate's decision, with
  // "cancel" if the delegate drops it, with "allow" when there is no delegate.
  void decidePolicy(const NavigationAction& action, std::function<void(bool allow)> answer);
  // The page's panels through the UI delegate; each completion runs exactly once, with the
  // panel's default (done, false, no text) when nobody answers.
  void runAlertPanel(const std::string& message, std::function<void()> completion);
  void runConfirmPanel(const std::string& message, std::function<void(bool)> completion);
  void runTextInputPanel(const std::string& prompt, const std::string& defaultText,
                         std::function<void(std::optional<std::string>)> completion);

  // Hooks of the backend.
  virtual NavigationId doLoadRequest(const URLRequest& request) = 0;
  virtual NavigationId doLoadFileURL(const std::string& url, const std::string& readAccessURL) = 0;
  virtual NavigationId doLoadHTMLString(const std::string& html,
                                        const std::optional<std::string>& baseURL) = 0;
  virtual NavigationId doReload() = 0;
  virtual void doEvaluateJavaScript(std::string script, EvaluationCompletion completion) = 0;
  // An expression that hands the page the value of this JSON text by a faster way than
  // `JSON.parse('...')` inside the script; nothing leaves the value to the script.
  virtual std::optional<std::string> deliverValue(std::string& json) {
    (void)json;
    return std::nullopt;
  }
  // Whether the script's values can be delivered now; when not, it and the scripts after it wait
  // until the backend calls valuesDidDrain().
  virtual bool canDeliverValues(const PageScript& script) const {
    (void)script;
    return true;
  }
  // The page may post messages under `name` from now on.
  virtual void doAddScriptMessageName(const std::string& name) { (void)name; }
  virtual std::string currentURL() const = 0;
  virtual std::optional<std::string> currentTitle() const = 0;
  virtual void applyUserAgent() {}
  virtual void applyInspectable() {}
  virtual void applyBackForwardNavigationGestures() {}
  virtual void applyMinimumFontSize() {}
  virtual bool doSuppressLongPress(const LongPressSuppression&) { return false; }

 private:
  using DocumentNumber = std::uint64_t;
  struct PendingEvaluation {
    PageScript script;
    EvaluationCompletion completion;
    DocumentNumber document = 0;  // none: the document ready when it runs
  };

  void runWaiting();
  void run(PendingEvaluation evaluation);
  std::string render(PageScript script);

  WebViewConfiguration configuration_;
  NavigationDelegate* navigationDelegate_ = nullptr;
  WebUIDelegate* uiDelegate_ = nullptr;
  std::optional<std::string> customUserAgent_;
  bool inspectable_ = false;
  bool allowsBackForwardGestures_ = false;
  bool allowsLinkPreview_ = true;
  double minimumFontSize_ = 0;
  ScrollSettings scrollSettings_;
  bool documentReady_ = false;
  DocumentNumber document_ = 1;
  std::deque<PendingEvaluation> waiting_;
};

class WebViewFactory {
 public:
  virtual ~WebViewFactory() = default;
  virtual std::shared_ptr<WebView> makeWebView(Rect frame,
                                               const WebViewConfiguration& configuration) = 0;
  // True for schemes the web view serves itself (http, https and the like).
  virtual bool handlesURLScheme(const std::string& scheme) const = 0;
};

}  // namespace tvl
