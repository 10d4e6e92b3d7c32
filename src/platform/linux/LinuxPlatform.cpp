/*
 * Assembles the Linux services into one `Platform` for an application folder. The constructor
 * first settles the application id, since the settings file, the folders and the device facts
 * depend on it. It then builds the view tree, the web view factory and the basic services, and
 * ends with `addServices`, which builds the rest from those already in place. Services that need
 * the window get a function that reads `window_` when called, so they can be built before
 * `setWindow`.
 */
#include "LinuxPlatform.h"

#include <gio/gio.h>

#include <unistd.h>

#include <cctype>

#include "DlModuleLoader.h"
#include "FolderBundle.h"
#include "GioReachability.h"
#include "GioSystemOpener.h"
#include "GLibRunLoop.h"
#include "KeyFileUserDefaults.h"
#include "LinuxDesktopPortal.h"
#include "LinuxDeviceFacts.h"
#include "LinuxEmailPortal.h"
#include "LinuxLocationManager.h"
#include "LinuxLocationPortal.h"
#include "LinuxMailComposer.h"
#include "LinuxMessageComposer.h"
#include "LinuxOpenInMenu.h"
#include "LinuxPasteboard.h"
#include "LinuxPhotoLibrary.h"
#include "LinuxShareSheet.h"
#include "LinuxSocialComposer.h"
#include "LinuxTextMetrics.h"
#include "PixbufImageCodec.h"
#include "platform/NotificationCenter.h"
#include "SoupHttpClient.h"
#include "ThreadPoolQueue.h"
#include "XdgAppFolders.h"

namespace tvl {

namespace fs = std::filesystem;

namespace {

// The Info.json key that sets the status strip's height in pixels.
constexpr const char* kStatusBarHeightKey = "TavolinStatusBarHeight";
constexpr double kDefaultStatusBarHeight = 24;

double statusBarHeight(const nlohmann::json& info) {
  auto it = info.find(kStatusBarHeightKey);
  if (it == info.end() || !it->is_number()) return kDefaultStatusBarHeight;
  double height = it->get<double>();
  // Heights from 0 to 200 are kept, both ends included: 30 stays 30, while 250 or -1 gives the
  // default 24.
  return height >= 0 && height <= 200 ? height : kDefaultStatusBarHeight;
}

}  // namespace

std::string LinuxPlatform::applicationIdFor(const nlohmann::json& info,
                                            const fs::path& appFolder) {
  // The type is checked before the read, so a missing identifier or one that is no string becomes
  // an empty id, which fails the validity test below.
  auto id = info.value("CFBundleIdentifier", nlohmann::json()).is_string()
                ? info["CFBundleIdentifier"].get<std::string>()
                : std::string();
  if (g_application_id_is_valid(id.c_str())) return id;
  std::string name;
  // Normalising first reduces a path like "a/../my-app" to its last name, "my-app", which becomes
  // "my_app". The cast to unsigned char is needed because `isalnum` is undefined for negative
  // values, which bytes outside ASCII can have.
  for (char c : fs::absolute(appFolder).lexically_normal().filename().string()) {
    name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  }
  // No part of an application id may be empty or start with a digit, so "2048" becomes "app2048"
  // and an empty name becomes "app".
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) name = "app" + name;
  return "org.tavolin.apps." + name;
}

LinuxPlatform::LinuxPlatform(LinuxPlatformOptions options) {
  auto bundle = std::make_shared<FolderBundle>(options.appFolder);
  applicationId = applicationIdFor(bundle->infoDictionary(), options.appFolder);
  // The settings path carries the application id, so a changed identifier, or a renamed folder
  // when the id is made from its name, starts with fresh defaults.
  auto config = fs::path(g_get_user_config_dir()) / applicationId / "defaults.ini";
  auto name = bundle->stringForInfoDictionaryKey("CFBundleDisplayName");

  viewTree = std::make_shared<LinuxViewTree>(options.windowSize);
  auto folders = std::make_shared<XdgAppFolders>(applicationId);
  // The process id makes the name differ between running instances. This must come before the
  // temporary folder's path is read, for the web view's file roots here and for the mail
  // attachments in `addServices`.
  if (options.ownInstance) folders->setTemporaryFolderName(applicationId + "." + std::to_string(getpid()));
  LinuxWebViewFactory::Options factory;
  factory.automation = options.automation;
  factory.applicationName = name;
  factory.extraUserScripts = std::move(options.extraUserScripts);
  factory.mediaRoot = fs::absolute(options.appFolder / "www");
  factory.appFileRoots = {fs::absolute(options.appFolder), folders->documentsFolder(),
                          folders->libraryFolder(), folders->temporaryFolder()};
  factory.pageLog = std::move(options.pageLog);
  factory.webProcessDirectory = options.webProcessDirectory;
  webViews = std::make_shared<LinuxWebViewFactory>(std::move(factory));
  // Capturing `this` relies on the platform object staying at its address, which the deleted copy
  // operations ensure.
  alerts = std::make_shared<LinuxAlertPresenter>([this] { return window_; });

  platform.runLoop = std::make_shared<GLibRunLoop>();
  platform.backgroundQueue = std::make_shared<ThreadPoolQueue>();
  platform.notificationCenter = std::make_shared<NotificationCenter>();
  platform.bundle = bundle;
  platform.appFolders = folders;
  platform.userDefaults = std::make_shared<KeyFileUserDefaults>(config);
  platform.deviceFacts =
      std::make_shared<LinuxDeviceFacts>(LinuxDeviceFacts::vendorOfApplicationId(applicationId));
  platform.reachability = std::make_shared<GioReachability>();
  platform.imageCodec = std::make_shared<PixbufImageCodec>();
  platform.moduleLoader = std::make_shared<DlModuleLoader>();
  platform.viewTree = viewTree;
  platform.webViewFactory = webViews;
  platform.alertPresenter = alerts;
  platform.systemOpener = std::make_shared<GioSystemOpener>();
  platform.httpClient = std::make_shared<SoupHttpClient>();
  // Must stay last: `addServices` reads the notification center, bundle, folders, opener, run loop
  // and view tree set above. Without a display name, the application id is shown instead.
  addServices(name.empty() ? applicationId : name);
}

// The facilities of the device, interaction and sharing services.
void LinuxPlatform::addServices(const std::string& displayName) {
  auto window = [this] { return window_; };
  auto opener = platform.systemOpener;
  // One desktop portal serves both the mail and the location requests.
  auto portal = std::make_shared<LinuxDesktopPortal>(window);
  // The status bar's callbacks hold this copy of the pointer, so they keep the view tree alive and
  // do not depend on `this`.
  auto tree = viewTree;
  statusBar = std::make_shared<LinuxStatusBar>(
      platform.notificationCenter, displayName, statusBarHeight(platform.bundle->infoDictionary()),
      [tree] { return tree->screenBounds().width; }, [tree] { tree->statusBarTapped(); });
  viewTree->setStatusStrip(statusBar->widget());
  sound = std::make_shared<LinuxSystemSound>();
  auto pasteboard = std::make_shared<LinuxPasteboard>();
  // The same mail composer goes to the platform and to the share sheet, so both use one attachment
  // folder inside the temporary folder.
  auto mail = std::make_shared<LinuxMailComposer>(
      std::make_shared<LinuxEmailPortal>(portal), platform.appFolders->temporaryFolder() / "mail-attachments");

  platform.locationManager =
      std::make_shared<LinuxLocationManager>(std::make_shared<LinuxLocationPortal>(portal));
  platform.statusBar = statusBar;
  platform.systemSound = sound;
  platform.textMetrics = std::make_shared<LinuxTextMetrics>();
  platform.pasteboard = pasteboard;
  platform.mailComposer = mail;
  platform.shareSheet = std::make_shared<LinuxShareSheet>(window, pasteboard, mail, opener);
  platform.messageComposer = std::make_shared<LinuxMessageComposer>(opener);
  platform.socialComposer = std::make_shared<LinuxSocialComposer>(opener);
  platform.openInMenu = std::make_shared<LinuxOpenInMenu>(window);
  platform.photoLibrary = std::make_shared<LinuxPhotoLibrary>(platform.runLoop);
}

LinuxPlatform::~LinuxPlatform() = default;

}  // namespace tvl
