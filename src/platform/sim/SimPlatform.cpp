/*
 * Wires the simulated services together and hands them out twice: a test drives them through the
 * public members, while the code being tested reaches the same objects through `platform`. Web
 * views, sounds, photo saves and fades share one virtual run loop, and the reachability and status
 * bar objects share one notification center. `settle` alternates that loop with the thread pool
 * until neither has work left.
 */
#include "SimPlatform.h"

#include <cstdlib>
#include <string>

#include "FolderBundle.h"
#include "KeyFileUserDefaults.h"
#include "PixbufImageCodec.h"
#include "platform/NotificationCenter.h"
#include "SoupHttpClient.h"
#include "XdgAppFolders.h"

namespace tvl {

namespace fs = std::filesystem;

namespace {

fs::path makeTemporaryFolder() {
  // A writable string, because mkdtemp replaces the six X characters in place with the unique
  // suffix.
  std::string pattern = (fs::temp_directory_path() / "tavolin-sim-XXXXXX").string();
  char* made = mkdtemp(pattern.data());
  return made ? fs::path(made) : fs::temp_directory_path();
}

}  // namespace

// Members are initialized in the order the class declares them, so `runLoop` has to stay declared
// above `webViews`, `sound` and `photos`, which take a copy of it here.
SimPlatform::SimPlatform(fs::path appFolder, std::string applicationId)
    : runLoop(std::make_shared<VirtualRunLoop>()),
      backgroundQueue(std::make_shared<ThreadPoolQueue>(4)),
      viewTree(std::make_shared<SimViewTree>()),
      webViews(std::make_shared<SimWebViewFactory>(runLoop)),
      deviceFacts(std::make_shared<SimDeviceFacts>()),
      alerts(std::make_shared<SimAlertPresenter>()),
      opener(std::make_shared<SimSystemOpener>()),
      sound(std::make_shared<SimSystemSound>(runLoop)),
      shareSheet(std::make_shared<SimShareSheet>()),
      mail(std::make_shared<SimMailComposer>()),
      messages(std::make_shared<SimMessageComposer>()),
      social(std::make_shared<SimSocialComposer>()),
      pasteboard(std::make_shared<SimPasteboard>()),
      photos(std::make_shared<SimPhotoLibrary>(runLoop)),
      openIn(std::make_shared<SimOpenInMenu>()),
      dataRoot(makeTemporaryFolder()) {
  platform.runLoop = runLoop;
  platform.backgroundQueue = backgroundQueue;
  platform.notificationCenter = std::make_shared<NotificationCenter>();
  platform.bundle = std::make_shared<FolderBundle>(std::move(appFolder));
  platform.appFolders = std::make_shared<XdgAppFolders>(applicationId, dataRoot);
  // With the id "org.tavolin.test" the defaults go to config/org.tavolin.test/defaults.ini below
  // `dataRoot`.
  platform.userDefaults =
      std::make_shared<KeyFileUserDefaults>(dataRoot / "config" / applicationId / "defaults.ini");
  platform.deviceFacts = deviceFacts;
  platform.viewTree = viewTree;
  platform.webViewFactory = webViews;
  platform.alertPresenter = alerts;
  platform.systemOpener = opener;
  // Made in the body, not in the initializer list, since it needs the notification center created
  // above; `statusBar` does too.
  reachability = std::make_shared<SimReachability>(platform.notificationCenter);
  locationManager = std::make_shared<SimLocationManager>();
  statusBar = std::make_shared<SimStatusBar>(platform.notificationCenter);
  reviewController = std::make_shared<SimReviewController>();
  platform.reachability = reachability;
  platform.locationManager = locationManager;
  platform.statusBar = statusBar;
  platform.reviewController = reviewController;
  // HTTP is real on every platform; tests serve it from 127.0.0.1.
  platform.httpClient = std::make_shared<SoupHttpClient>();
  // Until this call the root view and new views have no clock, and a fade without a clock ends at
  // once.
  viewTree->setAnimationClock(runLoop);
  platform.systemSound = sound;
  platform.textMetrics = std::make_shared<SimTextMetrics>();
  platform.shareSheet = shareSheet;
  platform.mailComposer = mail;
  platform.messageComposer = messages;
  platform.socialComposer = social;
  platform.pasteboard = pasteboard;
  platform.photoLibrary = photos;
  platform.openInMenu = openIn;
  platform.imageCodec = std::make_shared<PixbufImageCodec>();
}

SimPlatform::~SimPlatform() {
  // Background tasks may still be using the data folder, so they finish before it is removed. The
  // error code keeps a failed removal from throwing out of the destructor.
  backgroundQueue->waitUntilIdle();
  std::error_code error;
  fs::remove_all(dataRoot, error);
}

std::shared_ptr<SimWebView> SimPlatform::webView() const {
  return webViews->made.empty() ? nullptr : webViews->made.back();
}

void SimPlatform::settle() {
  // A background task may post its result to the loop, and that result may queue more background
  // work. If the first pass runs one posted callback, the count is 1 and both are tried again; a
  // pass that runs nothing ends it.
  do {
    backgroundQueue->waitUntilIdle();
  } while (runLoop->runUntilIdle() > 0);
}

}  // namespace tvl
