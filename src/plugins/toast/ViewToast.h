#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "platform/Platform.h"
#include "platform/RunLoop.h"
#include "platform/TextMetrics.h"
#include "platform/ViewTree.h"
#include "runtime/TVLCommandDelegate.h"
#include "runtime/TVLJSON.h"

namespace tvl {

// A named place ("top", "center", "bottom", any case) or a centre point.
using ToastPosition = std::variant<std::string, Point>;

// An accepted request of the toast service. The latest one gives bubbles their look; each
// bubble's events answer the request that made it.
struct ToastContext {
  // Held weakly: a bubble's timer may outlive the host that asked for it.
  std::weak_ptr<TVLCommandDelegate> commandDelegate;
  std::optional<std::string> callbackId;
  std::string message;
  std::optional<json> data;  // absent when the request had no "data"
  json styling;              // an object, or null
};

// What the toast service keeps between calls: the latest request, the bubble on screen, and
// what each bubble is tied to. Bubbles are held weakly as keys, so that one made where a freed
// one was finds nothing of it.
struct ToastState {
  template <class T>
  using ByBubble = std::map<std::weak_ptr<View>, T, std::owner_less<>>;

  ToastContext context;
  std::shared_ptr<View> current;
  ByBubble<RunLoop::TimerId> timers;    // the dismissal timer of a bubble while it runs
  ByBubble<ToastContext> requests;      // the request of a service bubble, until its one event
  ByBubble<std::shared_ptr<View>> activities;  // the activity bubble of a view
};

// The toast operations of a view: bubbles built, placed, faded, timed and turned into events.
// Main thread only.
class ViewToast {
 public:
  ViewToast(std::shared_ptr<View> view, const Platform& platform,
            std::shared_ptr<ToastState> state);

  void makeToast(const std::string& message);
  void makeToast(const std::string& message, double duration, const ToastPosition& position);
  void makeToastTitle(const std::string& message, double duration, const ToastPosition& position,
                      const std::string& title);
  void makeToastImage(const std::string& message, double duration, const ToastPosition& position,
                      std::shared_ptr<const Image> image);
  void makeToastTitleImage(const std::string& message, double duration,
                           const ToastPosition& position, const std::string& title,
                           std::shared_ptr<const Image> image);
  void makeToastAddPixelsY(const std::string& message, double duration, const std::string& position,
                           int addPixelsY, const std::optional<json>& data, const json& styling,
                           std::shared_ptr<TVLCommandDelegate> commandDelegate,
                           const std::optional<std::string>& callbackId);

  void showToast(const std::shared_ptr<View>& toast);
  void showToast(const std::shared_ptr<View>& toast, double duration,
                 const ToastPosition& position);
  void showToastAddedPixelsY(const std::shared_ptr<View>& toast, double duration,
                             const ToastPosition& position, int addedPixelsY);
  void hideToast();

  void makeToastActivity();
  void makeToastActivity(const ToastPosition& position);
  void hideToastActivity();

  Point centerPointForPosition(const ToastPosition& position, const View& toast,
                               int addedPixelsY) const;
  std::shared_ptr<View> viewForMessage(const std::optional<std::string>& message,
                                       const std::optional<std::string>& title,
                                       std::shared_ptr<const Image> image);
  Size sizeForString(const std::string& text, const Font& font, Size constrainedToSize,
                     LineBreakMode lineBreakMode) const;
  static Color colorFromHexString(const std::string& hexString);
  std::shared_ptr<View> getTopMostViewController() const;

 private:
  // The callbacks of a bubble hold the state weakly: the bubble may outlive the service.
  static void scheduleTimer(RunLoop& runLoop, const std::weak_ptr<ToastState>& state,
                            const std::shared_ptr<View>& toast, double duration);
  static void hideToast(const std::shared_ptr<View>& toast);
  static void toastTimerDidFinish(ToastState* state, const std::shared_ptr<View>& toast);
  static void handleToastTapped(ToastState& state, const std::shared_ptr<View>& toast,
                                RunLoop& runLoop);
  // Settles the request of `toast` with the event; nothing when it has none (left).
  static void sendEvent(ToastState& state, const std::string& event,
                        const std::shared_ptr<View>& toast);
  // The bubble goes for a newer one, and its request is told "hide" at once.
  static void supersede(ToastState& state, const std::shared_ptr<View>& toast, RunLoop& runLoop);
  static void cancelTimer(ToastState& state, const std::shared_ptr<View>& toast,
                          RunLoop& runLoop);
  double stylingNumber(const char* key, double fallback) const;
  Color stylingColor(const char* key, Color fallback) const;
  std::shared_ptr<View> makeLabel(const std::string& text, bool bold, Rect frame) const;

  std::shared_ptr<ToastState> state_;
  std::shared_ptr<View> view_;
  std::shared_ptr<ViewTree> viewTree_;
  std::shared_ptr<TextMetrics> textMetrics_;
  std::shared_ptr<RunLoop> runLoop_;
};

}  // namespace tvl
