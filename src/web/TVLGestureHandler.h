#pragma once

#include <optional>

#include "platform/WebView.h"
#include "runtime/TVLPlugin.h"

namespace tvl {

// Keeps long presses from starting the web view's selection and link menus when the
// preference "SuppressesLongPressGesture" asks for it.
class TVLGestureHandler : public TVLPlugin {
 public:
  void pluginInitialize() override { applyLongPressFix(); }
  void applyLongPressFix();

  // The suppression asked of the web view; absent when the fix is off.
  const std::optional<LongPressSuppression>& lpgr() const { return lpgr_; }

 private:
  std::optional<LongPressSuppression> lpgr_;
};

}  // namespace tvl
