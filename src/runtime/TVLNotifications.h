/*
 * Names the notifications that the parts of the host exchange through the notification center. The
 * names are plain C strings, and as inline constants they have one definition across all source
 * files that include them. TVLPlugin::initWithWebViewEngine ties five of them to plugin hooks: the
 * two open-URL names, the reset, the termination and the memory warning. The page, view and
 * remaining application names have no hook in TVLPlugin, so a plugin that wants one adds its own
 * observer.
 */
#pragma once

namespace tvl {

// Notifications of the host; each name's value is the name itself.
inline constexpr const char* TVLPluginHandleOpenURLNotification =
    "TVLPluginHandleOpenURLNotification";
inline constexpr const char* TVLPluginHandleOpenURLWithAppSourceAndAnnotationNotification =
    "TVLPluginHandleOpenURLWithAppSourceAndAnnotationNotification";
// TVLPlugin observes this one with a web view as the object when its engine has one, so a poster
// has to pass that web view for the plugin's onReset to run.
inline constexpr const char* TVLPluginResetNotification = "TVLPluginResetNotification";
inline constexpr const char* TVLPageDidLoadNotification = "TVLPageDidLoadNotification";
inline constexpr const char* TVLViewWillAppearNotification = "TVLViewWillAppearNotification";
inline constexpr const char* TVLViewDidAppearNotification = "TVLViewDidAppearNotification";
inline constexpr const char* TVLViewWillDisappearNotification =
    "TVLViewWillDisappearNotification";
inline constexpr const char* TVLViewDidDisappearNotification = "TVLViewDidDisappearNotification";
inline constexpr const char* TVLViewWillLayoutSubviewsNotification =
    "TVLViewWillLayoutSubviewsNotification";
inline constexpr const char* TVLViewDidLayoutSubviewsNotification =
    "TVLViewDidLayoutSubviewsNotification";
inline constexpr const char* TVLViewWillTransitionToSizeNotification =
    "TVLViewWillTransitionToSizeNotification";

// Notifications of the application's life, posted by the platform layer.
inline constexpr const char* ApplicationWillTerminateNotification =
    "ApplicationWillTerminateNotification";
inline constexpr const char* ApplicationDidReceiveMemoryWarningNotification =
    "ApplicationDidReceiveMemoryWarningNotification";
inline constexpr const char* ApplicationWillResignActiveNotification =
    "ApplicationWillResignActiveNotification";
inline constexpr const char* ApplicationDidEnterBackgroundNotification =
    "ApplicationDidEnterBackgroundNotification";
inline constexpr const char* ApplicationWillEnterForegroundNotification =
    "ApplicationWillEnterForegroundNotification";
inline constexpr const char* ApplicationDidBecomeActiveNotification =
    "ApplicationDidBecomeActiveNotification";

}  // namespace tvl
