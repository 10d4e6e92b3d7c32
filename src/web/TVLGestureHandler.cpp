/*
 * Reads the long-press settings when the plugin starts and, if suppression is on, passes a press
 * duration and a distance to the web view. The request is also kept in lpgr_ for callers to
 * inspect.
 */
#include "web/TVLGestureHandler.h"

#include "runtime/TVLLog.h"
#include "runtime/TVLPluginClasses.h"
#include "runtime/TVLViewController.h"

namespace tvl {

TVL_REGISTER_PLUGIN(TVLGestureHandler)

namespace {

// The platform's string-to-bool reading: after leading blanks, "Y", "y", "T", "t" or a digit
// from 1 to 9 at the start means true.
bool boolValue(const std::optional<json>& value) {
  if (!value) return false;
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_number()) return value->get<double>() != 0;
  if (!value->is_string()) return false;
  const std::string& text = value->get_ref<const std::string&>();
  // Only the first nonblank character counts: " yes" is true, "on" and "01" are false.
  auto first = text.find_first_not_of(" \t\n\r\f\v");
  if (first == std::string::npos) return false;
  char c = text[first];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

// The lookup is exact, so the caller passes the key already in lowercase.
std::optional<json> setting(const TVLSettings& settings, const std::string& lowercaseKey) {
  auto it = settings.values().find(lowercaseKey);
  if (it == settings.values().end()) return std::nullopt;
  return it->second;
}

}  // namespace

void TVLGestureHandler::applyLongPressFix() {
  if (!viewController()) return;
  const TVLSettings& settings = viewController()->settings();
  if (!boolValue(setting(settings, "suppresseslongpressgesture"))) return;
  // Stored before the web view is asked, so lpgr() holds the request even when the web view
  // declines it.
  lpgr_ = LongPressSuppression{0.45f, 200};
  // Shortens the press from 0.45 to 0.15; this setting has no effect unless the first one is on.
  if (boolValue(setting(settings, "suppresses3dtouchgesture"))) lpgr_->minimumPressDuration = 0.15f;
  auto web = webView();
  if (!web || !web->suppressLongPress(*lpgr_))
    TVLLog("No webview subviews found, not applying the longpress fix.");
}

}  // namespace tvl
