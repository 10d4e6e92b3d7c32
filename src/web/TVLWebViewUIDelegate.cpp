/*
 * Turns a page's requests for dialogs, new windows and closing into calls on the platform objects.
 * The three panel methods go through present(), which builds one request from the title, the
 * message and the looked-up button titles, and each turns the button pressed back into the value
 * its completion expects. createWebView() either makes a window, keeps it in windows_ and shows
 * it, or hands the URL to openInPlace(); webViewDidClose() takes such a window out again. A
 * missing presenter, factory or view tree is tolerated and leads to the fallback answer.
 */
#include "web/TVLWebViewUIDelegate.h"

#include <algorithm>
#include <fstream>

#include "platform/AlertPresenter.h"
#include "platform/Bundle.h"
#include "platform/MainThread.h"
#include "platform/PageScript.h"
#include "platform/ViewTree.h"
#include "runtime/TVLLog.h"

namespace tvl {

namespace {

json readStringTable(const Platform& platform) {
  if (!platform.bundle) return json::object();
  auto path = platform.bundle->pathForResource("Localizable", "json");
  if (!path) return json::object();
  std::ifstream in(*path);
  // With exceptions off, malformed text gives a discarded value, which is not an object, so a
  // broken table ends like a missing one: empty.
  json table = json::parse(in, nullptr, false);
  return table.is_object() ? table : json::object();
}

}  // namespace

// strings_ is read from the member platform_, as the parameter has been moved from by then; this
// relies on platform_ being declared before strings_ in the class.
TVLWebViewUIDelegate::TVLWebViewUIDelegate(std::string title, Platform platform)
    : title_(std::move(title)),
      platform_(std::move(platform)),
      strings_(readStringTable(platform_)) {}

TVLWebViewUIDelegate::~TVLWebViewUIDelegate() {
  // The windows' views may outlive this delegate in the view tree; they must not call back.
  for (auto& window : windows_) {
    window->setUIDelegate(nullptr);
    window->setNavigationDelegate(nullptr);
  }
}

std::string TVLWebViewUIDelegate::localizedString(const std::string& key) const {
  auto it = strings_.find(key);
  // An entry that is not a string counts as missing, so {"OK": 5} still gives the title "OK".
  return it != strings_.end() && it->is_string() ? it->get<std::string>() : key;
}

bool TVLWebViewUIDelegate::present(const std::string& message, std::vector<std::string> buttonKeys,
                                   std::optional<std::string> textField,
                                   std::function<void(const AlertAnswer&)> completion) {
  if (!platform_.alertPresenter) return false;
  AlertRequest request{title_, message, {}, std::move(textField)};
  // The buttons keep the order of buttonKeys; the callers depend on it when they read buttonIndex
  // 0 as OK.
  for (const auto& key : buttonKeys) request.buttons.push_back(localizedString(key));
  return platform_.alertPresenter->present(request, std::move(completion));
}

// A panel that cannot be shown answers at once as if dismissed, so the page never hangs.

void TVLWebViewUIDelegate::runJavaScriptAlertPanel(WebView&, const std::string& message,
                                                   std::function<void()> completion) {
  TVL_ASSERT_MAIN_THREAD();
  if (!present(message, {"OK"}, std::nullopt, [completion](const AlertAnswer&) { completion(); }))
    completion();
}

void TVLWebViewUIDelegate::runJavaScriptConfirmPanel(WebView&, const std::string& message,
                                                     std::function<void(bool)> completion) {
  TVL_ASSERT_MAIN_THREAD();
  auto answered = [completion](const AlertAnswer& answer) { completion(answer.buttonIndex == 0); };
  if (!present(message, {"OK", "Cancel"}, std::nullopt, answered)) completion(false);
}

void TVLWebViewUIDelegate::runJavaScriptTextInputPanel(
    WebView&, const std::string& prompt, const std::string& defaultText,
    std::function<void(std::optional<std::string>)> completion) {
  TVL_ASSERT_MAIN_THREAD();
  auto answered = [completion](const AlertAnswer& answer) {
    // OK passes the text on even if it is empty, so the page can tell an emptied field from a
    // cancelled prompt.
    completion(answer.buttonIndex == 0 ? std::optional(answer.text) : std::nullopt);
  };
  if (!present(prompt, {"OK", "Cancel"}, defaultText, answered)) completion(std::nullopt);
}

std::shared_ptr<WebView> TVLWebViewUIDelegate::createWebView(
    WebView& webView, const WebViewConfiguration& configuration, const NavigationAction& action,
    const WindowFeatures&) {
  TVL_ASSERT_MAIN_THREAD();
  if (action.targetsMainFrame) return nullptr;
  // A window would be a main frame, trusted as one: a frame inside the page opens none.
  if (!action.sourceIsMainFrame) {
    TVLLog("ERROR Refused a new window that a frame inside the page asked for: url='{}'",
           action.request.url);
    return nullptr;
  }
  if (!allowNewWindows_ || !platform_.webViewFactory || !platform_.viewTree) {
    // The null result tells the page that it got no window, while the URL still opens in the view
    // that asked. This is the usual way, since allowNewWindows_ starts as false.
    openInPlace(webView, action);
    return nullptr;
  }
  auto window = platform_.webViewFactory->makeWebView(webView.frame(), configuration);
  if (!window) return nullptr;
  // Both delegates are in place before the window is shown, so its own panels, windows and
  // navigations are handled like those of its opener.
  window->setUIDelegate(webView.uiDelegate());
  window->setNavigationDelegate(webView.navigationDelegate());
  windows_.push_back(window);
  platform_.viewTree->present(window);
  return window;
}

// The page follows the URL as it would a link of its own: the navigation policy decides, and
// the page's own script navigates, so that the web view's rules for pages apply (a web page
// opens no file).
void TVLWebViewUIDelegate::openInPlace(WebView& webView, const NavigationAction& action) {
  const std::string& url = action.request.url;
  auto* policy = webView.navigationDelegate();
  // Without a policy nobody can allow the URL, so it is not opened.
  if (!policy) return;
  NavigationAction link = action;
  link.navigationType = NavigationType::LinkActivated;
  link.targetsMainFrame = true;
  link.request.mainDocumentURL = url;
  WebView* page = &webView;
  policy->decidePolicyForNavigationAction(webView, link, [page, url](bool allow) {
    // The URL comes from the page and goes in as a quoted literal, so that a quote inside it
    // cannot end the string and run as script.
    if (allow) page->evaluateJavaScript("location.href = " + javaScriptStringLiteral(url) + ";", nullptr);
  });
}

void TVLWebViewUIDelegate::webViewDidClose(WebView& webView) {
  TVL_ASSERT_MAIN_THREAD();
  auto it = std::find_if(
      windows_.begin(), windows_.end(),
      [&](const std::shared_ptr<WebView>& window) { return window.get() == &webView; });
  // A view that is not in windows_, such as the one that opened the others, is left alone.
  if (it == windows_.end()) return;
  // This copy keeps the window alive after the erase, until dismiss() is done with it. The view
  // tree needs no check here, because createWebView() adds to windows_ only when there is one.
  auto window = *it;
  windows_.erase(it);
  platform_.viewTree->dismiss(*window);
}

}  // namespace tvl
