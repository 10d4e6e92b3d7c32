/*
 * Plays a web view without a page engine. Loads and script evaluations are only recorded, and a
 * test then acts as the engine, reporting navigation steps, script messages, panels and scheme
 * requests to the delegates and handlers. A load returns an id that the test hands back when it
 * starts, finishes or fails that navigation. Finishing stores the URL and title, and later reloads
 * and script frames read that URL. Nothing here advances a navigation by itself.
 */
#include "SimWebView.h"

#include <algorithm>

namespace tvl {

SimWebView::SimWebView(Rect frame, WebViewConfiguration configuration,
                       std::shared_ptr<RunLoop> runLoop)
    : WebView(std::move(configuration)), SimView(frame), runLoop_(std::move(runLoop)) {}

// The id returned is also kept in the record, so a test can find it in `loads` and pass it to the
// navigation methods.
NavigationId SimWebView::record(Load::Kind kind, std::string url, std::string content) {
  NavigationId id = nextNavigation_++;
  loads.push_back(Load{kind, std::move(url), std::move(content), id});
  return id;
}

NavigationId SimWebView::doLoadRequest(const URLRequest& request) {
  return record(Load::Request, request.url, "");
}

NavigationId SimWebView::doLoadFileURL(const std::string& url, const std::string& readAccessURL) {
  // The content field carries the read access URL here, not page text.
  return record(Load::File, url, readAccessURL);
}

NavigationId SimWebView::doLoadHTMLString(const std::string& html,
                                          const std::optional<std::string>& baseURL) {
  return record(Load::HTML, baseURL.value_or(""), html);
}

// `url_` changes in `finishNavigation`, so a reload before any navigation has finished is recorded
// with whatever it held at the start.
NavigationId SimWebView::doReload() { return record(Load::Reload, url_, ""); }

bool SimWebView::canDeliverValues(const PageScript& script) const {
  if (!valuesFull_) return true;
  const auto& pieces = script.pieces();
  // With `valuesFull_` set, a script still gets through if none of its pieces is a value.
  return std::none_of(pieces.begin(), pieces.end(), [](const auto& piece) { return piece.isValue; });
}

void SimWebView::doEvaluateJavaScript(std::string script, EvaluationCompletion completion) {
  // Recorded even without an evaluator; the completion then waits for `answerEvaluation`.
  evaluations.push_back({std::move(script), completion});
  if (!evaluator_) return;
  auto value = evaluator_(evaluations.back().script);
  // The value is computed now, but the completion runs in a later turn of the loop, so callers
  // never get it inside their own call.
  runLoop_->post([completion, value] {
    if (completion) completion(value, std::nullopt);
  });
}

bool SimWebView::doSuppressLongPress(const LongPressSuppression& suppression) {
  // False tells the caller that there was no content view to apply this to, and the earlier
  // setting stays.
  if (!hasContentView) return false;
  longPressSuppression = suppression;
  return true;
}

void SimWebView::answerEvaluation(std::size_t index, const nlohmann::json& value,
                                  std::optional<WebError> error) {
  if (index < evaluations.size() && evaluations[index].completion)
    evaluations[index].completion(value, error);
}

bool SimWebView::postScriptMessage(const std::string& name, nlohmann::json body,
                                   std::optional<ScriptFrame> frame) {
  auto it = configuration().scriptMessageHandlers.find(name);
  // Handlers are held weakly, so a name whose handler has gone counts as unregistered.
  if (it == configuration().scriptMessageHandlers.end() || it->second.expired()) return false;
  // A page's relay posts text; any other value goes as the text it encodes to.
  std::string text = body.is_string() ? body.get<std::string>() : body.dump();
  didReceiveScriptMessage(ScriptMessage{name, std::move(text), frame.value_or(pageFrame())});
  return true;
}

ScriptFrame SimWebView::pageFrame() const {
  std::string url = url_;
  // Before a navigation has finished there is no current URL, so the latest load's stands in.
  if (url.empty() && !loads.empty()) url = loads.back().url;
  // The origin as a web view serializes it: scheme and host; file documents have "file://".
  std::string origin = "null";
  if (auto scheme = url.find("://"); scheme != std::string::npos) {
    auto hostEnd = url.find_first_of("/?#", scheme + 3);
    origin = url.substr(0, hostEnd);
  }
  return ScriptFrame{true, origin, url};
}

std::optional<bool> SimWebView::requestNavigation(const NavigationAction& action) {
  // The decision may come later; the flag outlives this call with the answer.
  auto decision = std::make_shared<std::optional<bool>>();
  decidePolicy(action, [decision](bool allow) { *decision = allow; });
  // Empty means that no decision has been made yet, which is different from a refusal.
  return *decision;
}

void SimWebView::startNavigation(NavigationId navigation) {
  if (navigationDelegate()) navigationDelegate()->didStartProvisionalNavigation(*this, navigation);
}

void SimWebView::commitNavigation() { documentDidStart(); }

void SimWebView::parseDocument() { documentDidBecomeReady(); }

void SimWebView::finishNavigation(const std::string& url, std::optional<std::string> title,
                                  NavigationId navigation) {
  // The URL and title are stored first, so that the document-ready step and the delegate see the
  // new page; the delegate hears last.
  url_ = url;
  title_ = std::move(title);
  documentDidBecomeReady();
  if (navigationDelegate()) navigationDelegate()->didFinishNavigation(*this, navigation);
}

void SimWebView::failNavigation(const WebError& error, bool provisional, NavigationId navigation) {
  auto* delegate = navigationDelegate();
  if (!delegate) return;
  // Provisional means a failure before the page was committed; the delegate has a separate method
  // for each case.
  if (provisional) {
    delegate->didFailProvisionalNavigation(*this, navigation, error);
  } else {
    delegate->didFailNavigation(*this, navigation, error);
  }
}

void SimWebView::terminateContentProcess() {
  if (navigationDelegate()) navigationDelegate()->webContentProcessDidTerminate(*this);
}

void SimWebView::showAlert(const std::string& message, std::function<void()> completion) {
  runAlertPanel(message, std::move(completion));
}

void SimWebView::showConfirm(const std::string& message, std::function<void(bool)> completion) {
  runConfirmPanel(message, std::move(completion));
}

void SimWebView::showPrompt(const std::string& prompt, const std::string& defaultText,
                            std::function<void(std::optional<std::string>)> completion) {
  runTextInputPanel(prompt, defaultText, std::move(completion));
}

std::shared_ptr<WebView> SimWebView::openWindow(const NavigationAction& action) {
  if (!uiDelegate()) return nullptr;
  // The new window is offered this view's own configuration; without a UI delegate none can open.
  return uiDelegate()->createWebView(*this, configuration(), action, WindowFeatures{});
}

void SimWebView::closeWindow() {
  if (uiDelegate()) uiDelegate()->webViewDidClose(*this);
}

std::shared_ptr<SimSchemeTask> SimWebView::startSchemeTask(const std::string& url) {
  auto colon = url.find(':');
  // The text before the first colon picks the handler, so "app:x" looks up "app". Null means no
  // handler was started.
  if (colon == std::string::npos) return nullptr;
  const auto& handlers = configuration().schemeHandlers;
  auto it = handlers.find(url.substr(0, colon));
  if (it == handlers.end() || !it->second) return nullptr;
  auto task = std::make_shared<SimSchemeTask>(URLRequest{url});
  it->second->startURLSchemeTask(*this, task);
  return task;
}

void SimWebView::stopSchemeTask(const std::shared_ptr<SimSchemeTask>& task) {
  // The task must not be null. Its own URL leads back to the handler that `startSchemeTask` chose.
  auto url = task->request().url;
  const auto& handlers = configuration().schemeHandlers;
  auto it = handlers.find(url.substr(0, url.find(':')));
  if (it != handlers.end() && it->second) it->second->stopURLSchemeTask(*this, task);
}

std::shared_ptr<WebView> SimWebViewFactory::makeWebView(Rect frame,
                                                        const WebViewConfiguration& config) {
  auto view = std::make_shared<SimWebView>(frame, config, runLoop_);
  // A strong reference, so a view stays alive for the test after the code that asked for it lets
  // go.
  made.push_back(view);
  return view;
}

bool SimWebViewFactory::handlesURLScheme(const std::string& scheme) const {
  // The comparison is exact, so the scheme has to come in lower case.
  return scheme == "http" || scheme == "https" || scheme == "file" || scheme == "about" ||
         scheme == "data" || scheme == "blob";
}

}  // namespace tvl
