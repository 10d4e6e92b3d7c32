#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/AlertPresenter.h"
#include "platform/Platform.h"
#include "platform/WebView.h"
#include "runtime/TVLJSON.h"

namespace tvl {

// Answers the page's alert, confirm and prompt with native panels titled with the
// application's name, and its new windows and window.close(). Main thread only.
class TVLWebViewUIDelegate : public WebUIDelegate {
 public:
  TVLWebViewUIDelegate(std::string title, Platform platform);
  ~TVLWebViewUIDelegate() override;
  TVLWebViewUIDelegate(const TVLWebViewUIDelegate&) = delete;
  TVLWebViewUIDelegate& operator=(const TVLWebViewUIDelegate&) = delete;

  void runJavaScriptAlertPanel(WebView& webView, const std::string& message,
                               std::function<void()> completion) override;
  void runJavaScriptConfirmPanel(WebView& webView, const std::string& message,
                                 std::function<void(bool)> completion) override;
  void runJavaScriptTextInputPanel(
      WebView& webView, const std::string& prompt, const std::string& defaultText,
      std::function<void(std::optional<std::string>)> completion) override;
  std::shared_ptr<WebView> createWebView(WebView& webView,
                                         const WebViewConfiguration& configuration,
                                         const NavigationAction& action,
                                         const WindowFeatures& features) override;
  void webViewDidClose(WebView& webView) override;

  bool allowNewWindows() const { return allowNewWindows_; }
  void setAllowNewWindows(bool allow) { allowNewWindows_ = allow; }
  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  // The new windows currently shown, oldest first.
  const std::vector<std::shared_ptr<WebView>>& windows() const { return windows_; }

 private:
  // Button titles come from Localizable.json beside the site; a key without an entry is its
  // own title.
  std::string localizedString(const std::string& key) const;
  void openInPlace(WebView& webView, const NavigationAction& action);
  // False when the panel could not be shown.
  bool present(const std::string& message, std::vector<std::string> buttonKeys,
               std::optional<std::string> textField,
               std::function<void(const AlertAnswer&)> completion);

  std::vector<std::shared_ptr<WebView>> windows_;
  bool allowNewWindows_ = false;
  std::string title_;
  Platform platform_;
  json strings_;
};

}  // namespace tvl
