/*
 * Delivers URLs that open the application to the page by running a script in the web view. Two
 * notifications drive it: one brings a URL, the other reports a loaded page. Until the first load,
 * url_ holds one pending URL and a newer one replaces it; afterwards each URL is sent as it
 * arrives.
 */
#include "web/TVLHandleOpenURL.h"

#include <fmt/format.h>

#include "platform/MainThread.h"
#include "runtime/TVLJSON.h"
#include "runtime/TVLNotifications.h"
#include "runtime/TVLPluginClasses.h"
#include "runtime/TVLWebViewEngineProtocol.h"

namespace tvl {

TVL_REGISTER_PLUGIN(TVLHandleOpenURL)

void TVLHandleOpenURL::pluginInitialize() {
  auto center = platform().notificationCenter;
  if (!center) return;
  // The observers hold the plugin weakly, so the observations it stores do not keep it alive, and
  // a late notification finds nothing to call. weak_from_this needs an object already owned by a
  // shared_ptr, which rules out the constructor.
  std::weak_ptr<TVLPlugin> weak = weak_from_this();
  auto on = [&](const char* name, void (TVLHandleOpenURL::*handler)(const Notification&)) {
    observations_.push_back(center->addObserver(name, [weak, handler](const Notification& n) {
      if (auto self = std::static_pointer_cast<TVLHandleOpenURL>(weak.lock()))
        ((*self).*handler)(n);
    }));
  };
  on(TVLPluginHandleOpenURLNotification, &TVLHandleOpenURL::applicationLaunchedWithUrl);
  on(TVLPageDidLoadNotification, &TVLHandleOpenURL::applicationPageDidLoad);
}

void TVLHandleOpenURL::applicationLaunchedWithUrl(const Notification& notification) {
  TVL_ASSERT_MAIN_THREAD();
  if (!notification.value.is_string()) return;
  url_ = notification.value.get<std::string>();
  if (!pageLoaded_) return;
  processOpenUrl(*url_, true);
  url_.reset();
}

void TVLHandleOpenURL::applicationPageDidLoad(const Notification&) {
  TVL_ASSERT_MAIN_THREAD();
  // Stays true for later pages, so URLs no longer wait.
  pageLoaded_ = true;
  if (!url_) return;
  processOpenUrl(*url_, true);
  // Cleared so that the next page load does not deliver the same URL again.
  url_.reset();
}

void TVLHandleOpenURL::processOpenUrl(const std::string& url, bool) {
  TVL_ASSERT_MAIN_THREAD();
  auto engine = webViewEngine();
  if (!engine) return;
  // A JSON string is a valid script string literal, whatever the URL holds.
  std::string literal = json(url).dump(-1, ' ', false, json::error_handler_t::replace);
  // Doubled braces are fmt's escape for literal ones. The typeof test lets a page without a
  // handleOpenURL function ignore the event.
  engine->evaluateJavaScript(
      fmt::format("document.addEventListener('deviceready',function(){{if (typeof handleOpenURL "
                  "=== 'function') {{ handleOpenURL({});}}}});",
                  literal),
      nullptr);
}

}  // namespace tvl
