#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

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
};

struct NavigationAction {
  URLRequest request;
  NavigationType navigationType = NavigationType::Other;
  bool targetsMainFrame = true;
};

struct WindowFeatures {
  std::optional<double> width;
  std::optional<double> height;
};

struct ScriptMessage {
  std::string name;
  nlohmann::json body;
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
  // The body is the file at `path`; a platform may stream it instead of reading it whole.
  virtual void didReceiveFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    didReceiveData(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), {}));
  }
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

// The view that runs the page. Main thread only.
class WebView : public virtual View {
 public:
  using EvaluationCompletion =
      std::function<void(const nlohmann::json& value, const std::optional<WebError>& error)>;

  virtual NavigationId loadRequest(const URLRequest& request) = 0;
  virtual NavigationId loadFileURL(const std::string& url, const std::string& readAccessURL) = 0;
  virtual NavigationId loadHTMLString(const std::string& html,
                                      const std::optional<std::string>& baseURL) = 0;
  virtual NavigationId reload() = 0;
  // Runs in the page in call order; the completion gets a string, a number or null.
  virtual void evaluateJavaScript(const std::string& script, EvaluationCompletion completion) = 0;

  virtual std::string URL() const = 0;  // empty when there is none
  virtual std::optional<std::string> title() const = 0;
  virtual const WebViewConfiguration& configuration() const = 0;

  virtual void addScriptMessageHandler(std::weak_ptr<ScriptMessageHandler> handler,
                                       const std::string& name) = 0;
  virtual void setNavigationDelegate(NavigationDelegate* delegate) = 0;
  virtual NavigationDelegate* navigationDelegate() const = 0;
  virtual void setUIDelegate(WebUIDelegate* delegate) = 0;
  virtual WebUIDelegate* uiDelegate() const = 0;
  virtual void setCustomUserAgent(const std::string& userAgent) = 0;
  virtual void setInspectable(bool inspectable) = 0;
  virtual void setAllowsBackForwardNavigationGestures(bool allows) = 0;
  virtual bool allowsBackForwardNavigationGestures() const = 0;
  virtual void setAllowsLinkPreview(bool allows) = 0;
  virtual void setMinimumFontSize(double size) = 0;
  virtual void setScrollSettings(const ScrollSettings& settings) = 0;
  virtual ScrollSettings scrollSettings() const = 0;
  // Installs the suppression on the view that shows the page's content; false when the web
  // view has no such view (yet), and nothing is installed.
  virtual bool suppressLongPress(const LongPressSuppression&) { return false; }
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
