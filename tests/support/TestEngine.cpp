/*
 * Makes one web view and ties it to the runtime in both directions. Loads and scripts go straight
 * down to the view, while page messages come up through didReceiveScriptMessage to the view
 * controller's command queue and finished navigations go out as a notification. pluginInitialize
 * has to run after initWithFrame and before a load or script, since these use webView_ unchecked.
 */
#include "support/TestEngine.h"

#include "platform/NotificationCenter.h"
#include "runtime/TVLCommandQueue.h"
#include "runtime/TVLNotifications.h"
#include "runtime/TVLPluginClasses.h"
#include "runtime/TVLViewController.h"

namespace tvl::test {

TVL_REGISTER_PLUGIN(TestEngine)

bool TestEngine::refuseRequests = false;

bool TestEngine::initWithFrame(Rect frame) {
  frame_ = frame;
  return true;
}

void TestEngine::pluginInitialize() {
  WebViewConfiguration configuration;
  webView_ = platform().webViewFactory->makeWebView(frame_, configuration);
  // shared_from_this needs a shared_ptr that already owns the engine, so this cannot move into a
  // constructor.
  webView_->addScriptMessageHandler(
      std::dynamic_pointer_cast<ScriptMessageHandler>(shared_from_this()), "tavolin");
  webView_->setNavigationDelegate(this);
}

std::optional<NavigationId> TestEngine::loadRequest(const URLRequest& request) {
  return webView_->loadRequest(request);
}

std::optional<NavigationId> TestEngine::loadHTMLString(const std::string& html,
                                                       const std::optional<std::string>& base) {
  return webView_->loadHTMLString(html, base);
}

void TestEngine::evaluateJavaScript(PageScript script, WebView::EvaluationCompletion completion) {
  webView_->evaluateJavaScript(std::move(script), std::move(completion));
}

// Unlike the loads, this may be asked before the view exists and then gives an empty string.
std::string TestEngine::URL() const { return webView_ ? webView_->URL() : ""; }

bool TestEngine::canLoadRequest(const URLRequest&) const { return !refuseRequests; }

void TestEngine::didReceiveScriptMessage(const ScriptMessage& message) {
  if (message.name != "tavolin" || !viewController()) return;
  // The false turns exceptions off: malformed text gives a discarded value instead of a throw, and
  // the next check drops whatever is not a command array.
  auto body = json::parse(message.body.view(), nullptr, false);
  if (!TVLInvokedUrlCommand::isCommandArray(body)) return;
  viewController()->commandQueue()->execute(TVLInvokedUrlCommand::commandFromJson(std::move(body)));
}

void TestEngine::didFinishNavigation(WebView& webView, NavigationId) {
  platform().notificationCenter->post(TVLPageDidLoadNotification, &webView);
}

}  // namespace tvl::test
