#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/Geometry.h"
#include "platform/WebView.h"
#include "runtime/TVLSettings.h"

namespace tvl {

// What a caller may hand to `updateWithInfo`; every part is optional.
struct TVLWebViewEngineUpdateInfo {
  std::map<std::string, std::weak_ptr<ScriptMessageHandler>> scriptMessageHandlers;
  NavigationDelegate* navigationDelegate = nullptr;
  WebUIDelegate* uiDelegate = nullptr;
  std::optional<TVLSettings> webViewPreferences;
};

// What the host and the plugins may call on the web view engine, whatever its class.
class TVLWebViewEngineProtocol {
 public:
  virtual ~TVLWebViewEngineProtocol() = default;

  // Makes the engine's web view with that frame; false when the platform has no web view.
  virtual bool initWithFrame(Rect frame) = 0;
  virtual std::optional<NavigationId> loadRequest(const URLRequest& request) = 0;
  virtual std::optional<NavigationId> loadHTMLString(const std::string& html,
                                                     const std::optional<std::string>& baseURL) = 0;
  virtual void evaluateJavaScript(PageScript script, WebView::EvaluationCompletion completion) = 0;
  virtual std::string URL() const = 0;
  virtual bool canLoadRequest(const URLRequest& request) const = 0;
  virtual void updateWithInfo(const TVLWebViewEngineUpdateInfo& info) = 0;
  virtual std::shared_ptr<WebView> engineWebView() const = 0;
};

}  // namespace tvl
