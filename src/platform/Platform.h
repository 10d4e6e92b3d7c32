/*
 * Gathers shared pointers to the system facilities in one plain struct. Copying it shares the same
 * facilities instead of duplicating them, and a facility lives on while anyone still holds it.
 * Since a pointer may be empty, code that uses an optional facility has to test it first.
 */
#pragma once

#include <memory>

namespace tvl {

// Declarations are enough for shared pointers, so including this header does not pull in the
// facilities' own; code that calls a facility includes its header. A new facility needs a line
// here and a member below.
class AlertPresenter;
class AppFolders;
class BackgroundQueue;
class Bundle;
class DeviceFacts;
class HttpClient;
class ImageCodec;
class LocationManager;
class MailComposer;
class MessageComposer;
class ModuleLoader;
class NotificationCenter;
class OpenInMenu;
class Pasteboard;
class PhotoLibrary;
class Reachability;
class ReviewController;
class RunLoop;
class ShareSheet;
class SocialComposer;
class StatusBar;
class SystemOpener;
class SystemSound;
class TextMetrics;
class UserDefaults;
class ViewTree;
class WebViewFactory;

// One of each facility the host reaches the system through. The launcher builds the Linux one,
// tests the simulated one; a facility that a platform lacks stays empty.
struct Platform {
  // Members are destroyed in reverse order, so this struct lets go of the loop last.
  std::shared_ptr<RunLoop> runLoop;
  std::shared_ptr<BackgroundQueue> backgroundQueue;
  std::shared_ptr<NotificationCenter> notificationCenter;
  std::shared_ptr<Bundle> bundle;
  std::shared_ptr<AppFolders> appFolders;
  std::shared_ptr<UserDefaults> userDefaults;
  std::shared_ptr<DeviceFacts> deviceFacts;
  std::shared_ptr<ViewTree> viewTree;
  std::shared_ptr<WebViewFactory> webViewFactory;
  std::shared_ptr<AlertPresenter> alertPresenter;
  std::shared_ptr<SystemOpener> systemOpener;
  std::shared_ptr<Reachability> reachability;
  std::shared_ptr<LocationManager> locationManager;
  std::shared_ptr<StatusBar> statusBar;
  std::shared_ptr<ReviewController> reviewController;
  std::shared_ptr<HttpClient> httpClient;
  std::shared_ptr<SystemSound> systemSound;
  std::shared_ptr<TextMetrics> textMetrics;
  std::shared_ptr<ShareSheet> shareSheet;
  std::shared_ptr<MailComposer> mailComposer;
  std::shared_ptr<Pasteboard> pasteboard;
  std::shared_ptr<PhotoLibrary> photoLibrary;
  std::shared_ptr<MessageComposer> messageComposer;
  std::shared_ptr<SocialComposer> socialComposer;
  std::shared_ptr<OpenInMenu> openInMenu;
  std::shared_ptr<ImageCodec> imageCodec;
  std::shared_ptr<ModuleLoader> moduleLoader;
};

}  // namespace tvl
