#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Platform.h"
#include "platform/View.h"
#include "runtime/TVLJSON.h"

namespace tvl {

class TVLViewController;

// Builds the window's root controller at launch and turns the URLs the system opens in the
// application into the two open-URL notifications. Main thread only.
class TVLAppDelegate {
 public:
  explicit TVLAppDelegate(Platform platform) : platform_(std::move(platform)) {}
  virtual ~TVLAppDelegate();

  virtual bool applicationWillFinishLaunchingWithOptions(const json& options);
  virtual bool applicationDidFinishLaunchingWithOptions(const json& options);
  // `options` may hold "sourceApplication" and "annotation".
  bool applicationOpenURL(const std::optional<std::string>& url, const json& options);

  std::shared_ptr<View> window() const { return window_; }
  void setWindow(std::shared_ptr<View> window) { window_ = std::move(window); }
  std::shared_ptr<TVLViewController> viewController() const { return viewController_; }
  void setViewController(std::shared_ptr<TVLViewController> controller) {
    viewController_ = std::move(controller);
  }
  const Platform& platform() const { return platform_; }
  // Runs on the root controller at launch, before its view loads.
  void setPrepareViewController(std::function<void(TVLViewController&)> prepare) {
    prepareViewController_ = std::move(prepare);
  }

 private:
  Platform platform_;
  std::shared_ptr<View> window_;
  std::shared_ptr<TVLViewController> viewController_;
  std::function<void(TVLViewController&)> prepareViewController_;
};

}  // namespace tvl
