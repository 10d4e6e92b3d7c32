#pragma once

#include <filesystem>
#include <memory>

#include "platform/Platform.h"
#include "SimAlertPresenter.h"
#include "SimDeviceFacts.h"
#include "SimLocationManager.h"
#include "SimMailComposer.h"
#include "SimMessageComposer.h"
#include "SimOpenInMenu.h"
#include "SimPasteboard.h"
#include "SimPhotoLibrary.h"
#include "SimReachability.h"
#include "SimReviewController.h"
#include "SimShareSheet.h"
#include "SimSocialComposer.h"
#include "SimStatusBar.h"
#include "SimSystemOpener.h"
#include "SimSystemSound.h"
#include "SimTextMetrics.h"
#include "SimViewTree.h"
#include "SimWebView.h"
#include "ThreadPoolQueue.h"
#include "VirtualRunLoop.h"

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
  std::shared_ptr<SimSystemSound> sound;
  std::shared_ptr<SimShareSheet> shareSheet;
  std::shared_ptr<SimMailComposer> mail;
  std::shared_ptr<SimMessageComposer> messages;
  std::shared_ptr<SimSocialComposer> social;
  std::shared_ptr<SimPasteboard> pasteboard;
  std::shared_ptr<SimPhotoLibrary> photos;
  std::shared_ptr<SimOpenInMenu> openIn;
  std::shared_ptr<SimReachability> reachability;
  std::shared_ptr<SimLocationManager> locationManager;
  std::shared_ptr<SimStatusBar> statusBar;
  std::shared_ptr<SimReviewController> reviewController;
  std::filesystem::path dataRoot;

  // The newest web view made, or null.
  std::shared_ptr<SimWebView> webView() const;
  // Runs the loop and the background queue until both are quiet.
  void settle();
};

}  // namespace tvl
