/*
 * Ties a native service to its host. Setup subscribes the plugin to notifications, and each one
 * that arrives is forwarded to a virtual hook. Page commands take the other route: `performAction`
 * finds the handler in the action table, and the handler's answer leaves through
 * `sendPluginResult` and the command delegate, until `dispose` drops that delegate. The resource
 * lookups read from the folder named after the class name, so that name must be set before they
 * are used.
 */
#include "runtime/TVLPlugin.h"

#include <exception>
#include <fstream>

#include "platform/Bundle.h"
#include "platform/WebView.h"
#include "runtime/TVLLog.h"
#include "runtime/TVLNotifications.h"
#include "runtime/TVLViewController.h"
#include "runtime/TVLWebViewEngineProtocol.h"

namespace tvl {

// Call it once, on a plugin a shared_ptr already owns: from a constructor `weak_from_this` is
// empty and no hook would ever run, and a second call would append another set of observations.
void TVLPlugin::initWithWebViewEngine(std::weak_ptr<TVLWebViewEngineProtocol> engine,
                                      std::shared_ptr<NotificationCenter> center) {
  if (center) {
    // Handlers hold the plugin weakly: the observations end with the plugin, and a plugin
    // being destroyed must not be called.
    std::weak_ptr<TVLPlugin> weak = weak_from_this();
    // The handler keeps the pointer `name`, not a copy of the text, so the name must outlive the
    // observation, as a constant does.
    auto on = [&](const char* name, std::function<void(TVLPlugin&, const Notification&)> call,
                  const void* object = nullptr) {
      observations_.push_back(center->addObserver(
          name,
          [weak, call, name](const Notification& n) {
            auto self = weak.lock();
            if (!self) return;
            // A hook that throws must not reach whoever posted the notification.
            try {
              call(*self, n);
            } catch (const std::exception& e) {
              TVLLog("ERROR: Plugin '{}' failed on {}: {}", self->className(), name, e.what());
            } catch (...) {
              TVLLog("ERROR: Plugin '{}' failed on {}", self->className(), name);
            }
          },
          object));
    };
    on(ApplicationWillTerminateNotification, [](TVLPlugin& p, auto&) { p.onAppTerminate(); });
    on(ApplicationDidReceiveMemoryWarningNotification,
       [](TVLPlugin& p, auto&) { p.onMemoryWarning(); });
    on(TVLPluginHandleOpenURLNotification, [](TVLPlugin& p, auto& n) { p.handleOpenURL(n); });
    on(TVLPluginHandleOpenURLWithAppSourceAndAnnotationNotification,
       [](TVLPlugin& p, auto& n) { p.handleOpenURLWithApplicationSourceAndAnnotation(n); });
    // Only resets of the web view the engine shows now; without one, every reset.
    auto current = engine.lock();
    const WebView* shown = current ? current->engineWebView().get() : nullptr;
    on(TVLPluginResetNotification, [](TVLPlugin& p, auto&) { p.onReset(); }, shown);
  }
  // Moved last, since the lock above still needs `engine`. Without a center the engine is stored
  // all the same, but no hook is subscribed.
  webViewEngine_ = std::move(engine);
}

// A null controller leaves `platform_` as it was.
void TVLPlugin::setViewController(TVLViewController* controller) {
  viewController_ = controller;
  if (controller) platform_ = controller->platform();
}

// Returns its own reference, so a delegate in use on another thread outlives a `dispose` that
// clears the member meanwhile.
std::shared_ptr<TVLCommandDelegate> TVLPlugin::commandDelegate() const {
  std::lock_guard lock(commandDelegateMutex_);
  return commandDelegate_;
}

void TVLPlugin::setCommandDelegate(std::shared_ptr<TVLCommandDelegate> delegate) {
  std::lock_guard lock(commandDelegateMutex_);
  commandDelegate_ = std::move(delegate);
}

// An override should call this too, or the plugin keeps its controller pointer and delegate. The
// observations stay until destruction, so hooks can still run after it.
void TVLPlugin::dispose() {
  viewController_ = nullptr;
  setCommandDelegate(nullptr);
}

std::shared_ptr<WebView> TVLPlugin::webView() const {
  auto engine = webViewEngine();
  return engine ? engine->engineWebView() : nullptr;
}

bool TVLPlugin::performAction(const std::string& selector, const TVLInvokedUrlCommand& command) {
  auto it = actions_.find(selector);
  if (it == actions_.end()) return performUnlistedAction(selector, command);
  it->second(*this, command);
  return true;
}

// Looks at the table alone: an action handled by `performUnlistedAction` gives false here, though
// `performAction` runs it.
bool TVLPlugin::respondsToAction(const std::string& selector) const {
  return actions_.count(selector) > 0;
}

void TVLPlugin::sendPluginResult(TVLPluginResult result,
                                 const std::optional<std::string>& callbackId) {
  if (auto delegate = commandDelegate()) delegate->sendPluginResult(std::move(result), callbackId);
}

std::string TVLPlugin::pluginLocalizedString(const std::string& key) const {
  const auto& bundle = platform().bundle;
  if (!bundle) return key;
  auto path = bundle->pathForResource("Localizable", "json", className_ + ".bundle");
  if (!path) return key;
  std::ifstream in(*path);
  // With exceptions off, a broken file parses to a discarded value, which is no object, so the key
  // itself is returned, as it is for a missing or non-string entry.
  json table = json::parse(in, nullptr, false);
  if (!table.is_object()) return key;
  auto it = table.find(key);
  return it != table.end() && it->is_string() ? it->get<std::string>() : key;
}

std::optional<std::string> TVLPlugin::pluginImageResource(const std::string& name) const {
  const auto& bundle = platform().bundle;
  if (!bundle) return std::nullopt;
  // The name is tried as given first, so "icon.jpg" is found under its own type; "icon" falls
  // through to type png.
  auto path = bundle->pathForResource(name, "", className_ + ".bundle");
  if (!path) path = bundle->pathForResource(name, "png", className_ + ".bundle");
  if (!path) return std::nullopt;
  return path->string();
}

}  // namespace tvl
