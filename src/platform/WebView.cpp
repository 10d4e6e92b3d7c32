/*
 * Holds scripts back until the page can run them, routes the page's messages to handlers and
 * relays its questions to delegates. A script goes from evaluateJavaScript into waiting_, and
 * runWaiting hands it on in order once a document is ready. A message from the main frame counts
 * as proof of readiness and releases the queue; the start of a new document closes it again.
 * Answers asked of delegates are wrapped so that the asker hears back even when a delegate drops
 * the question.
 */
#include "platform/WebView.h"

#include <nlohmann/json.hpp>
#include <tuple>

#include "platform/MainThread.h"

namespace tvl {

namespace {

// Calls the answer exactly once: when asked, or with `fallback` when dropped unanswered.
template <class... Args>
class OnceAnswer {
 public:
  OnceAnswer(std::function<void(Args...)> answer, std::tuple<Args...> fallback)
      : answer_(std::move(answer)), fallback_(std::move(fallback)) {}
  ~OnceAnswer() {
    if (answer_) std::apply(answer_, fallback_);
  }
  // A copy would hold the answer a second time and give it again when it goes.
  OnceAnswer(const OnceAnswer&) = delete;
  OnceAnswer& operator=(const OnceAnswer&) = delete;

  void operator()(Args... args) {
    // Emptied before the call, so an answer that leads back here, or the destructor later, finds
    // nothing to call.
    auto answer = std::move(answer_);
    answer_ = nullptr;
    if (answer) answer(std::forward<Args>(args)...);
  }

 private:
  std::function<void(Args...)> answer_;
  std::tuple<Args...> fallback_;
};

// A copyable function that answers once through a shared OnceAnswer.
template <class... Args>
std::function<void(Args...)> answeredOnce(std::function<void(Args...)> answer, Args... fallback) {
  // std::function needs something copyable, so the copies share one OnceAnswer; when the last goes
  // unanswered, the fallback is given.
  auto once = std::make_shared<OnceAnswer<Args...>>(std::move(answer),
                                                    std::tuple<Args...>(std::move(fallback)...));
  return [once](Args... args) { (*once)(std::forward<Args>(args)...); };
}

}  // namespace

// The font size is read from configuration_, as the parameter is already moved from, so
// configuration_ must be declared before minimumFontSize_.
WebView::WebView(WebViewConfiguration configuration)
    : configuration_(std::move(configuration)),
      minimumFontSize_(configuration_.minimumFontSize) {}

WebView::~WebView() {
  // Scripts still waiting see the page gone.
  for (auto& evaluation : waiting_)
    if (evaluation.completion) evaluation.completion(nullptr, WebError{0, "The web view is gone"});
}

// Scripts.

void WebView::evaluateJavaScript(PageScript script, EvaluationCompletion completion) {
  TVL_ASSERT_MAIN_THREAD();
  // A document that is not ready yet has asked nothing: the answer is for one that went.
  if (script.answersReadyDocument() && !documentReady_) {
    if (completion) completion(nullptr, WebError{0, "The document is gone"});
    return;
  }
  // The stamp 0 means asked while no document was ready: the script waits for the next one and
  // survives documentDidStart(). Any other stamp ties it to the current document.
  waiting_.push_back(
      PendingEvaluation{std::move(script), std::move(completion), documentReady_ ? document_ : 0});
  runWaiting();
}

// Order is strict: a front script whose values cannot be delivered yet holds back those behind it.
void WebView::runWaiting() {
  // A script may ask for more while the waiting ones run; those queue behind them.
  while (documentReady_ && !waiting_.empty() && canDeliverValues(waiting_.front().script)) {
    auto evaluation = std::move(waiting_.front());
    // Taken off before it runs: a nested evaluateJavaScript calls runWaiting itself and would
    // otherwise find the same entry in front.
    waiting_.pop_front();
    run(std::move(evaluation));
  }
}

void WebView::run(PendingEvaluation evaluation) {
  doEvaluateJavaScript(render(std::move(evaluation.script)), std::move(evaluation.completion));
}

std::string WebView::render(PageScript script) {
  auto& pieces = script.pieces();
  if (pieces.size() == 1 && !pieces.front().isValue) return std::move(pieces.front().text);
  // deliverValue may answer an expression that stands in for the value; the piece then counts as
  // script text. Without one the piece stays a value for text() to write out.
  for (auto& piece : pieces) {
    if (!piece.isValue) continue;
    if (auto expression = deliverValue(piece.text)) piece = PageScript::Piece{*expression, false};
  }
  return script.text();
}

// The scripts meant for the document that went are dropped: the new one knows nothing of them.
void WebView::documentDidStart() {
  documentReady_ = false;
  ++document_;
  std::deque<PendingEvaluation> gone;
  std::deque<PendingEvaluation> kept;
  for (auto& evaluation : waiting_) (evaluation.document ? gone : kept).push_back(std::move(evaluation));
  // The queue is settled before the completions run, since one of them may call evaluateJavaScript
  // and add to it.
  waiting_ = std::move(kept);
  for (auto& evaluation : gone)
    if (evaluation.completion) evaluation.completion(nullptr, WebError{0, "The document is gone"});
}

void WebView::documentDidBecomeReady() {
  TVL_ASSERT_MAIN_THREAD();
  // Each main-frame message comes here, so a document already known to be ready changes nothing.
  if (documentReady_) return;
  documentReady_ = true;
  runWaiting();
}

// Messages.

void WebView::addScriptMessageHandler(std::weak_ptr<ScriptMessageHandler> handler,
                                      const std::string& name) {
  TVL_ASSERT_MAIN_THREAD();
  // Looked up before the assignment, which would create the entry. A name already there only gets
  // its handler replaced and is not added again.
  bool known = configuration_.scriptMessageHandlers.count(name) > 0;
  configuration_.scriptMessageHandlers[name] = std::move(handler);
  if (!known) doAddScriptMessageName(name);
}

void WebView::didReceiveScriptMessage(const ScriptMessage& message) {
  TVL_ASSERT_MAIN_THREAD();
  // The page's scripts run; a sub-frame's say nothing of the main document.
  if (message.frame.isMainFrame) documentDidBecomeReady();
  auto it = configuration_.scriptMessageHandlers.find(message.name);
  if (it == configuration_.scriptMessageHandlers.end()) return;
  // Handlers are held weakly: one that has gone leaves its name behind, and the message is
  // dropped.
  if (auto handler = it->second.lock()) handler->didReceiveScriptMessage(message);
}

// Navigation decisions and panels.

void WebView::decidePolicy(const NavigationAction& action, std::function<void(bool)> answer) {
  TVL_ASSERT_MAIN_THREAD();
  // No delegate means yes, but a delegate that drops the answer means no.
  if (!navigationDelegate_) {
    answer(true);
    return;
  }
  navigationDelegate_->decidePolicyForNavigationAction(*this, action,
                                                       answeredOnce(std::move(answer), false));
}

void WebView::runAlertPanel(const std::string& message, std::function<void()> completion) {
  TVL_ASSERT_MAIN_THREAD();
  // Without a delegate `once` is the only holder, so its end at return runs the completion and the
  // page is not left waiting.
  auto once = answeredOnce(std::move(completion));
  if (uiDelegate_) uiDelegate_->runJavaScriptAlertPanel(*this, message, once);
}

void WebView::runConfirmPanel(const std::string& message, std::function<void(bool)> completion) {
  TVL_ASSERT_MAIN_THREAD();
  // A dropped question counts as declined.
  auto once = answeredOnce(std::move(completion), false);
  if (uiDelegate_) uiDelegate_->runJavaScriptConfirmPanel(*this, message, once);
}

void WebView::runTextInputPanel(const std::string& prompt, const std::string& defaultText,
                                std::function<void(std::optional<std::string>)> completion) {
  TVL_ASSERT_MAIN_THREAD();
  // The fallback is no text at all, which differs from an empty answer.
  auto once = answeredOnce(std::move(completion), std::optional<std::string>());
  if (uiDelegate_) uiDelegate_->runJavaScriptTextInputPanel(*this, prompt, defaultText, once);
}

// Settings.

void WebView::setCustomUserAgent(const std::string& userAgent) {
  // Stored first, since applyUserAgent() is given no argument; the setters below keep the same
  // order.
  customUserAgent_ = userAgent;
  applyUserAgent();
}

void WebView::setInspectable(bool inspectable) {
  inspectable_ = inspectable;
  applyInspectable();
}

void WebView::setAllowsBackForwardNavigationGestures(bool allows) {
  allowsBackForwardGestures_ = allows;
  applyBackForwardNavigationGestures();
}

void WebView::setMinimumFontSize(double size) {
  minimumFontSize_ = size;
  applyMinimumFontSize();
}

}  // namespace tvl
