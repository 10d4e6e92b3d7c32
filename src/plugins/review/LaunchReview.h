#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "plugins/review/WindowDismissNotification.h"
#include "runtime/TVLPlugin.h"

namespace tvl {

class HttpClient;

// Asks the system for its rating prompt and follows it ("requested", "shown", "dismissed"),
// and opens the application's review page in the store. The store identifier comes from the
// page or from the store's lookup service, found by the bundle identifier.
//
// Info.json settings:
//   "LaunchReviewLookupURL"  base address of the lookup service (default
//                            "https://itunes.apple.com"; "/lookup" is appended)
//   "LaunchReviewStoreHost"  host of the review page (default "itunes.apple.com")
class LaunchReview : public TVLPlugin {
 public:
  LaunchReview();
  ~LaunchReview() override;

  void pluginInitialize() override;

  void launch(const TVLInvokedUrlCommand& command);
  void rating(const TVLInvokedUrlCommand& command);

  void launchAppStore(const json& identifier);
  void retrieveAppIdAndLaunch();
  // The lookup; answers the failure text, or nothing when the identifier is known. Any thread.
  std::optional<std::string> fetchAppIdFromBundleId();
  static json valueForKey(const std::string& key, const json& record);
  void handlePluginError(const std::string& message, const std::optional<std::string>& callbackId);
  void handlePluginException(const std::exception& exception,
                             const std::optional<std::string>& callbackId);
  static bool isNull(const json& value) { return value.is_null(); }
  void windowDidBecomeVisibleNotification(const Notification& notification);
  void windowDidBecomeHiddenNotification(const Notification& notification);

  // The review page's address for the identifier on this system version.
  std::string storePageURL(const json& identifier) const;
  std::optional<json> appStoreId() const;

 private:
  void openStorePage(const json& identifier, const std::optional<std::string>& callbackId);
  void answerRating(const Notification& notification, const char* message, bool keepCallback);
  std::string infoSetting(const char* key, const char* fallback) const;
  // Runs the lookup on the background queue and reports a failure to the callback that
  // `reportTo` names when the lookup ends; `then` runs on the main thread after a success.
  void lookUpInBackground(std::function<std::optional<std::string>()> reportTo,
                          std::function<void()> then);

  mutable std::mutex mutex_;  // guards the three fields below: the lookup runs on workers
  std::optional<json> appStoreId_;
  std::optional<std::string> launchRequestCallbackId_;
  std::optional<std::string> ratingRequestCallbackId_;
  // Taken at start, so that lookups on workers never reach through the controller.
  std::shared_ptr<HttpClient> httpClient_;
  std::string lookupAddress_;
  std::string storeHost_;
  std::string bundleIdentifier_;
  std::unique_ptr<WindowDismissNotification> windows_;
  std::shared_ptr<ReviewController> reviewController_;
  std::vector<Observation> observations_;
};

}  // namespace tvl
