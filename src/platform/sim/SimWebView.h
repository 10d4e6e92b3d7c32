#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/RunLoop.h"
#include "platform/WebView.h"
#include "SimView.h"

namespace tvl {

// What a scheme task of the sim web view was answered with.
class SimSchemeTask : public SchemeTask {
 public:
  explicit SimSchemeTask(URLRequest request) : request_(std::move(request)) {}

  const URLRequest& request() const override { return request_; }
  void didReceiveResponse(const SchemeResponse& response) override { responses.push_back(response); }
  void didReceiveData(std::vector<std::uint8_t> data) override { bodies.push_back(std::move(data)); }
  void didFinish() override { ++finishCount; }

  std::vector<SchemeResponse> responses;
  std::vector<std::vector<std::uint8_t>> bodies;
  int finishCount = 0;

 private:
  URLRequest request_;
};

// A web view without a page: it records what the host asks of it and lets a test play the
// page's part (post messages, answer evaluations, move navigations along).
class SimWebView : public WebView, public SimView {
 public:
  struct Load {
    enum Kind { Request, File, HTML, Reload } kind;
    std::string url;  // the request or file URL, or the base URL of HTML
    std::string content;  // HTML text, or the read-access URL of a file
    NavigationId navigation;
  };
  struct Evaluation {
    std::string script;
    EvaluationCompletion completion;
  };

  SimWebView(Rect frame, WebViewConfiguration configuration, std::shared_ptr<RunLoop> runLoop);

  // The page's part.
  // Delivers a message as the page would post it, from `frame` (by default the main frame with
  // the page's document); false when no handler took it. The body moves into the message: a
  // copy would recurse once per level of a value the host has not checked yet.
  bool postScriptMessage(const std::string& name, nlohmann::json body,
                         std::optional<ScriptFrame> frame = std::nullopt);
  // The main frame with the page's document: its URL, or the last one loaded.
  ScriptFrame pageFrame() const;
  // Asks the navigation delegate; answers its decision (nothing when it did not decide yet).
  std::optional<bool> requestNavigation(const NavigationAction& action);
  void startNavigation(NavigationId navigation = 0);
  // A new document replaces the page; the host's scripts wait until it is ready.
  void commitNavigation();
  // The document was parsed (its DOMContentLoaded).
  void parseDocument();
  // Sets the page's URL and title and reports the navigation finished.
  void finishNavigation(const std::string& url, std::optional<std::string> title = "Page",
                        NavigationId navigation = 0);
  void failNavigation(const WebError& error, bool provisional = true, NavigationId navigation = 0);
  void terminateContentProcess();
  void setPageState(std::string url, std::optional<std::string> title) {
    url_ = std::move(url);
    title_ = std::move(title);
  }
  // The page's alert, confirm and prompt panels; the completion gets the host's answer.
  void showAlert(const std::string& message, std::function<void()> completion);
  void showConfirm(const std::string& message, std::function<void(bool)> completion);
  void showPrompt(const std::string& prompt, const std::string& defaultText,
                  std::function<void(std::optional<std::string>)> completion);
  // Answers the evaluation at `index` (in the order the page ran them).
  void answerEvaluation(std::size_t index, const nlohmann::json& value,
                        std::optional<WebError> error = std::nullopt);
  // When set, every later evaluation is answered in a later turn of the loop with its value.
  void setEvaluator(std::function<nlohmann::json(const std::string& script)> evaluator) {
    evaluator_ = std::move(evaluator);
  }
  // Plays a web view whose channel for values is full (or has room again, running the scripts
  // that waited for it).
  void setValuesFull(bool full) {
    valuesFull_ = full;
    if (!full) valuesDidDrain();
  }
  // A request of the page to a scheme with a registered handler; nothing when there is none.
  std::shared_ptr<SimSchemeTask> startSchemeTask(const std::string& url);
  void stopSchemeTask(const std::shared_ptr<SimSchemeTask>& task);

  // Plays the page's new-window request and its window.close() through the UI delegate.
  std::shared_ptr<WebView> openWindow(const NavigationAction& action);
  void closeWindow();

  std::vector<Load> loads;
  // The scripts the page ran, as the web view wrote them.
  std::vector<Evaluation> evaluations;
  // False plays a web view whose content is not in place, so nothing can be installed on it.
  bool hasContentView = true;
  std::optional<LongPressSuppression> longPressSuppression;

 protected:
  NavigationId doLoadRequest(const URLRequest& request) override;
  NavigationId doLoadFileURL(const std::string& url, const std::string& readAccessURL) override;
  NavigationId doLoadHTMLString(const std::string& html,
                                const std::optional<std::string>& baseURL) override;
  NavigationId doReload() override;
  void doEvaluateJavaScript(std::string script, EvaluationCompletion completion) override;
  std::string currentURL() const override { return url_; }
  std::optional<std::string> currentTitle() const override { return title_; }
  bool doSuppressLongPress(const LongPressSuppression& suppression) override;
  bool canDeliverValues(const PageScript& script) const override;

 private:
  NavigationId record(Load::Kind kind, std::string url, std::string content);

  std::shared_ptr<RunLoop> runLoop_;
  std::string url_;
  std::optional<std::string> title_;
  NavigationId nextNavigation_ = 1;
  std::function<nlohmann::json(const std::string&)> evaluator_;
  bool valuesFull_ = false;
};

class SimWebViewFactory : public WebViewFactory {
 public:
  explicit SimWebViewFactory(std::shared_ptr<RunLoop> runLoop) : runLoop_(std::move(runLoop)) {}

  std::shared_ptr<WebView> makeWebView(Rect frame,
                                       const WebViewConfiguration& configuration) override;
  bool handlesURLScheme(const std::string& scheme) const override;

  // Every web view made, oldest first.
  std::vector<std::shared_ptr<SimWebView>> made;

 private:
  std::shared_ptr<RunLoop> runLoop_;
};

}  // namespace tvl
