#pragma once

#include <memory>

#include "platform/WebView.h"

namespace tvl {

// Stands between the web view and the real receiver of the page's messages, so that the web
// view does not keep that receiver alive; messages after it has gone are dropped.
class TVLWebViewWeakScriptMessageHandler : public ScriptMessageHandler {
 public:
  explicit TVLWebViewWeakScriptMessageHandler(std::weak_ptr<ScriptMessageHandler> handler)
      : scriptMessageHandler_(std::move(handler)) {}

  void didReceiveScriptMessage(const ScriptMessage& message) override {
    if (auto handler = scriptMessageHandler_.lock()) handler->didReceiveScriptMessage(message);
  }

  std::shared_ptr<ScriptMessageHandler> scriptMessageHandler() const {
    return scriptMessageHandler_.lock();
  }

 private:
  std::weak_ptr<ScriptMessageHandler> scriptMessageHandler_;
};

}  // namespace tvl
