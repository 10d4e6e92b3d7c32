#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/NotificationCenter.h"
#include "platform/Platform.h"
#include "runtime/TVLCommandDelegate.h"
#include "runtime/TVLInvokedUrlCommand.h"

namespace tvl {

class SchemeTask;
class TVLViewController;
class TVLWebViewEngineProtocol;
class WebView;
struct URLRequest;
enum class NavigationType : int;

// Base of every native service. A plugin answers the actions that its table lists; each action
// takes one command record and answers through the command delegate.
class TVLPlugin : public std::enable_shared_from_this<TVLPlugin> {
 public:
  virtual ~TVLPlugin() = default;

  // Subscribes the plugin to the host's notifications and stores the engine.
  void initWithWebViewEngine(std::weak_ptr<TVLWebViewEngineProtocol> engine,
                             std::shared_ptr<NotificationCenter> notificationCenter);

  virtual void pluginInitialize() {}
  virtual void dispose();
  virtual std::shared_ptr<WebView> webView() const;
  virtual void handleOpenURL(const Notification&) {}
  virtual void handleOpenURLWithApplicationSourceAndAnnotation(const Notification&) {}
  virtual void onAppTerminate() {}
  virtual void onMemoryWarning() {}
  virtual void onReset() {}

  // The navigation hook: nothing when the plugin does not take part in navigation decisions.
  virtual std::optional<bool> shouldOverrideLoadWithRequest(const URLRequest&, NavigationType) {
    return std::nullopt;
  }
  // Scheme hooks: nothing when the plugin does not offer them; true when it takes the task.
  virtual std::optional<bool> overrideSchemeTask(const std::shared_ptr<SchemeTask>&) {
    return std::nullopt;
  }
  virtual bool stopSchemeTask(const std::shared_ptr<SchemeTask>&) { return false; }

  // Runs the action named `selector` (the action name and a colon); false when there is none.
  bool performAction(const std::string& selector, const TVLInvokedUrlCommand& command);
  bool respondsToAction(const std::string& selector) const;

  bool hasPendingOperation() const { return hasPendingOperation_; }
  void setHasPendingOperation(bool pending) { hasPendingOperation_ = pending; }
  std::shared_ptr<TVLWebViewEngineProtocol> webViewEngine() const { return webViewEngine_.lock(); }
  void setWebViewEngine(std::weak_ptr<TVLWebViewEngineProtocol> engine) {
    webViewEngine_ = std::move(engine);
  }
  TVLViewController* viewController() const { return viewController_; }
  void setViewController(TVLViewController* controller);
  // Any thread: background work asks for it while the main thread may dispose the plugin.
  std::shared_ptr<TVLCommandDelegate> commandDelegate() const;
  void setCommandDelegate(std::shared_ptr<TVLCommandDelegate> delegate);

  // The class name the plugin was created under.
  const std::string& className() const { return className_; }
  void setClassName(std::string name) { className_ = std::move(name); }

  // The platform of the host view controller; empty before the plugin is registered. It stays
  // after `dispose`, so that background work still under way can finish. Any thread.
  const Platform& platform() const { return platform_; }

  // Localised text of the plugin's "<ClassName>.bundle" resource folder (Localizable.json).
  std::string pluginLocalizedString(const std::string& key) const;
  // Path of an image in the plugin's "<ClassName>.bundle" resource folder.
  std::optional<std::string> pluginImageResource(const std::string& name) const;

 protected:
  template <class P>
  using ActionTable = std::vector<std::pair<std::string, void (P::*)(const TVLInvokedUrlCommand&)>>;

  // Lists the plugin's actions; keys are the action names followed by ":".
  template <class P>
  void defineActions(const ActionTable<P>& table) {
    for (const auto& entry : table) {
      auto method = entry.second;
      actions_[entry.first] = [method](TVLPlugin& plugin, const TVLInvokedUrlCommand& command) {
        (static_cast<P&>(plugin).*method)(command);
      };
    }
  }

  // An action the table does not list; false when the plugin has none by that name.
  virtual bool performUnlistedAction(const std::string& /*selector*/, const TVLInvokedUrlCommand&) {
    return false;
  }

  // Sends through the command delegate when the plugin still has one.
  void sendPluginResult(TVLPluginResult result, const std::optional<std::string>& callbackId);

 private:
  using Action = std::function<void(TVLPlugin&, const TVLInvokedUrlCommand&)>;

  std::atomic<bool> hasPendingOperation_{false};
  std::weak_ptr<TVLWebViewEngineProtocol> webViewEngine_;
  std::atomic<TVLViewController*> viewController_ = nullptr;
  mutable std::mutex commandDelegateMutex_;
  std::shared_ptr<TVLCommandDelegate> commandDelegate_;
  Platform platform_;
  std::string className_;
  std::map<std::string, Action> actions_;
  std::vector<Observation> observations_;
};

}  // namespace tvl
