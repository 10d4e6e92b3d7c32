#include "platform/sim/SimWebView.h"

namespace tvl {

SimWebView::SimWebView(Rect frame, WebViewConfiguration configuration,
                       std::shared_ptr<RunLoop> runLoop)
    : SimView(frame),
      configuration_(std::move(configuration)),
      runLoop_(std::move(runLoop)) {}

NavigationId SimWebView::record(Load::Kind kind, std::string url, std::string content) {
  NavigationId id = nextNavigation_++;
  loads.push_back(Load{kind, std::move(url), std::move(content), id});
  return id;
}

NavigationId SimWebView::loadRequest(const URLRequest& request) {
  return record(Load::Request, request.url, "");
}

NavigationId SimWebView::loadFileURL(const std::string& url, const std::string& readAccessURL) {
  return record(Load::File, url, readAccessURL);
}

NavigationId SimWebView::loadHTMLString(const std::string& html,
                                        const std::optional<std::string>& baseURL) {
  return record(Load::HTML, baseURL.value_or(""), html);
}

NavigationId SimWebView::reload() { return record(Load::Reload, url_, ""); }

void SimWebView::evaluateJavaScript(const std::string& script, EvaluationCompletion completion) {
  evaluations.push_back({script, completion});
  if (!evaluator_) return;
  auto value = evaluator_(script);
  runLoop_->post([completion, value] {
    if (completion) completion(value, std::nullopt);
  });
}

void SimWebView::answerEvaluation(std::size_t index, const nlohmann::json& value,
                                  std::optional<WebError> error) {
  if (index < evaluations.size() && evaluations[index].completion)
    evaluations[index].completion(value, error);
}

void SimWebView::addScriptMessageHandler(std::weak_ptr<ScriptMessageHandler> handler,
                                         const std::string& name) {
  configuration_.scriptMessageHandlers[name] = std::move(handler);
}

bool SimWebView::postScriptMessage(const std::string& name, const nlohmann::json& body) {
  auto it = configuration_.scriptMessageHandlers.find(name);
  if (it == configuration_.scriptMessageHandlers.end()) return false;
  auto handler = it->second.lock();
  if (!handler) return false;
  handler->didReceiveScriptMessage(ScriptMessage{name, body});
  return true;
}

std::optional<bool> SimWebView::requestNavigation(const NavigationAction& action) {
  if (!navigationDelegate_) return std::nullopt;
  std::optional<bool> decision;
  navigationDelegate_->decidePolicyForNavigationAction(*this, action,
                                                       [&](bool allow) { decision = allow; });
  return decision;
}

void SimWebView::startNavigation(NavigationId navigation) {
  if (navigationDelegate_) navigationDelegate_->didStartProvisionalNavigation(*this, navigation);
}

void SimWebView::finishNavigation(const std::string& url, std::optional<std::string> title,
                                  NavigationId navigation) {
  url_ = url;
  title_ = std::move(title);
  if (navigationDelegate_) navigationDelegate_->didFinishNavigation(*this, navigation);
}

void SimWebView::failNavigation(const WebError& error, bool provisional, NavigationId navigation) {
  if (!navigationDelegate_) return;
  if (provisional) {
    navigationDelegate_->didFailProvisionalNavigation(*this, navigation, error);
  } else {
    navigationDelegate_->didFailNavigation(*this, navigation, error);
  }
}

void SimWebView::terminateContentProcess() {
  if (navigationDelegate_) navigationDelegate_->webContentProcessDidTerminate(*this);
}

std::shared_ptr<WebView> SimWebView::openWindow(const NavigationAction& action) {
  if (!uiDelegate_) return nullptr;
  return uiDelegate_->createWebView(*this, configuration_, action, WindowFeatures{});
}

void SimWebView::closeWindow() {
  if (uiDelegate_) uiDelegate_->webViewDidClose(*this);
}

std::shared_ptr<SimSchemeTask> SimWebView::startSchemeTask(const std::string& url) {
  auto colon = url.find(':');
  if (colon == std::string::npos) return nullptr;
  auto it = configuration_.schemeHandlers.find(url.substr(0, colon));
  if (it == configuration_.schemeHandlers.end() || !it->second) return nullptr;
  auto task = std::make_shared<SimSchemeTask>(URLRequest{url});
  it->second->startURLSchemeTask(*this, task);
  return task;
}

void SimWebView::stopSchemeTask(const std::shared_ptr<SimSchemeTask>& task) {
  auto url = task->request().url;
  auto it = configuration_.schemeHandlers.find(url.substr(0, url.find(':')));
  if (it != configuration_.schemeHandlers.end() && it->second)
    it->second->stopURLSchemeTask(*this, task);
}

std::shared_ptr<WebView> SimWebViewFactory::makeWebView(Rect frame,
                                                        const WebViewConfiguration& config) {
  auto view = std::make_shared<SimWebView>(frame, config, runLoop_);
  made.push_back(view);
  return view;
}

bool SimWebViewFactory::handlesURLScheme(const std::string& scheme) const {
  return scheme == "http" || scheme == "https" || scheme == "file" || scheme == "about" ||
         scheme == "data" || scheme == "blob";
}

}  // namespace tvl
