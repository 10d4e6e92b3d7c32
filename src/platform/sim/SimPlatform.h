#pragma once

#include <filesystem>
#include <memory>

#include "platform/Platform.h"
#include "platform/common/ThreadPoolQueue.h"
#include "platform/sim/SimAlertPresenter.h"
#include "platform/sim/SimDeviceFacts.h"
#include "platform/sim/SimLocationManager.h"
#include "platform/sim/SimReachability.h"
#include "platform/sim/SimReviewController.h"
#include "platform/sim/SimStatusBar.h"
#include "platform/sim/SimMailComposer.h"
#include "platform/sim/SimMessageComposer.h"
#include "platform/sim/SimOpenInMenu.h"
#include "platform/sim/SimPasteboard.h"
#include "platform/sim/SimPhotoLibrary.h"
#include "platform/sim/SimShareSheet.h"
#include "platform/sim/SimSocialComposer.h"
#include "platform/sim/SimSystemOpener.h"
#include "platform/sim/SimSystemSound.h"
#include "platform/sim/SimTextMetrics.h"
#include "platform/sim/SimViewTree.h"
#include "platform/sim/SimWebView.h"
#include "platform/sim/VirtualRunLoop.h"

namespace tvl {

// The facilities a test drives, over an application folder; data folders and user defaults
// live in a fresh temporary folder that goes with the object.
class SimPlatform {
 public:
  explicit SimPlatform(std::filesystem::path appFolder,
                       std::string applicationId = "org.tavolin.test");
  ~SimPlatform();
  SimPlatform(const SimPlatform&) = delete;
  SimPlatform& operator=(const SimPlatform&) = delete;

  Platform platform;
  std::shared_ptr<VirtualRunLoop> runLoop;
  std::shared_ptr<ThreadPoolQueue> backgroundQueue;
  std::shared_ptr<SimViewTree> viewTree;
  std::shared_ptr<SimWebViewFactory> webViews;
  std::shared_ptr<SimDeviceFacts> deviceFacts;
  std::shared_ptr<SimAlertPresenter> alerts;
  std::shared_ptr<SimSystemOpener> opener;
  std::shared_ptr<SimReachability> reachability;
  std::shared_ptr<SimLocationManager> locationManager;
  std::shared_ptr<SimStatusBar> statusBar;
  std::shared_ptr<SimReviewController> reviewController;
  std::shared_ptr<SimSystemSound> sound;
  std::shared_ptr<SimShareSheet> shareSheet;
  std::shared_ptr<SimMailComposer> mail;
  std::shared_ptr<SimMessageComposer> messages;
  std::shared_ptr<SimSocialComposer> social;
  std::shared_ptr<SimPasteboard> pasteboard;
  std::shared_ptr<SimPhotoLibrary> photos;
  std::shared_ptr<SimOpenInMenu> openIn;
  std::filesystem::path dataRoot;

  // The newest web view made, or null.
  std::shared_ptr<SimWebView> webView() const;
  // Runs the loop and the background queue until both are quiet.
  void settle();
};

}  // namespace tvl
