/*
 * Builds toast bubbles, shows them one at a time and reports how each ended. A request with a
 * callback stores its context, builds the bubble from that styling and enters it in `requests`;
 * showing then supersedes the current bubble, fades the new one in and starts its timer when the
 * fade ends. Timer, tap and successor all fade the bubble out and end in sendEvent, which takes
 * the request out of the map, so a request gets at most one event. Timers, requests and activity
 * views live in the shared ToastState, because a ViewToast may be gone by the time they are
 * needed. Showing and hiding belong on the main thread.
 */
#include "plugins/toast/ViewToast.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/MainThread.h"
#include "platform/RunLoop.h"
#include "platform/Text.h"
#include "runtime/TVLLog.h"

namespace tvl {

namespace {

constexpr double kFadeSeconds = 0.3;
constexpr double kDefaultSeconds = 3;
constexpr double kImageSide = 80;
constexpr unsigned kFlexibleMargins = View::FlexibleLeftMargin | View::FlexibleRightMargin |
                                      View::FlexibleTopMargin | View::FlexibleBottomMargin;
const View::Shadow kBubbleShadow{Color{0, 0, 0, 1}, 0.8, 6, Size{4, 4}};

// Moves the view without resizing it, so its size must be set beforehand.
void centre(View& view, Point center) {
  Rect frame = view.frame();
  view.setFrame(
      Rect{center.x - frame.width / 2, center.y - frame.height / 2, frame.width, frame.height});
}

// A Point has no name and gives an empty string; centerPointForPosition has dealt with points
// before it asks.
std::string lowercased(const ToastPosition& position) {
  return std::holds_alternative<std::string>(position)
             ? asciiLowercase(std::get<std::string>(position))
             : std::string();
}

}  // namespace

ViewToast::ViewToast(std::shared_ptr<View> view, const Platform& platform,
                     std::shared_ptr<ToastState> state)
    : state_(std::move(state)),
      view_(std::move(view)),
      viewTree_(platform.viewTree),
      textMetrics_(platform.textMetrics),
      runLoop_(platform.runLoop) {}

// Reads the styling in the shared context, so that context has to be in place before a bubble is
// built. A missing key or a value of another type gives the fallback.
double ViewToast::stylingNumber(const char* key, double fallback) const {
  const auto& styling = state_->context.styling;
  if (!styling.is_object()) return fallback;
  auto it = styling.find(key);
  return it != styling.end() && it->is_number() ? it->get<double>() : fallback;
}

Color ViewToast::stylingColor(const char* key, Color fallback) const {
  const auto& styling = state_->context.styling;
  if (!styling.is_object()) return fallback;
  auto it = styling.find(key);
  return it != styling.end() && it->is_string() ? colorFromHexString(*it) : fallback;
}

void ViewToast::makeToast(const std::string& message) {
  makeToast(message, kDefaultSeconds, std::string("bottom"));
}

void ViewToast::makeToast(const std::string& message, double duration,
                          const ToastPosition& position) {
  // No entry is made in `requests` for a bubble shown this way, so it ends without an event.
  showToast(viewForMessage(message, std::nullopt, nullptr), duration, position);
}

void ViewToast::makeToastTitle(const std::string& message, double duration,
                               const ToastPosition& position, const std::string& title) {
  showToast(viewForMessage(message, title, nullptr), duration, position);
}

void ViewToast::makeToastImage(const std::string& message, double duration,
                               const ToastPosition& position, std::shared_ptr<const Image> image) {
  showToast(viewForMessage(message, std::nullopt, std::move(image)), duration, position);
}

void ViewToast::makeToastTitleImage(const std::string& message, double duration,
                                    const ToastPosition& position, const std::string& title,
                                    std::shared_ptr<const Image> image) {
  showToast(viewForMessage(message, title, std::move(image)), duration, position);
}

void ViewToast::makeToastAddPixelsY(const std::string& message, double duration,
                                    const std::string& position, int addPixelsY,
                                    const std::optional<json>& data, const json& styling,
                                    std::shared_ptr<TVLCommandDelegate> commandDelegate,
                                    const std::optional<std::string>& callbackId) {
  // Comes before viewForMessage, which reads padding, colours and text size from this context.
  state_->context = ToastContext{std::move(commandDelegate), callbackId, message, data, styling};
  auto toast = viewForMessage(message, std::nullopt, nullptr);
  // Entered before the bubble is shown, and under the bubble itself, so that its event finds its
  // own callback even after a newer request has replaced the context.
  state_->requests[toast] = state_->context;
  showToastAddedPixelsY(toast, duration, position, addPixelsY);
}

void ViewToast::showToast(const std::shared_ptr<View>& toast) {
  showToast(toast, kDefaultSeconds, std::string("bottom"));
}

void ViewToast::showToast(const std::shared_ptr<View>& toast, double duration,
                          const ToastPosition& position) {
  showToastAddedPixelsY(toast, duration, position, 0);
}

void ViewToast::showToastAddedPixelsY(const std::shared_ptr<View>& toast, double duration,
                                      const ToastPosition& position, int addedPixelsY) {
  TVL_ASSERT_MAIN_THREAD();
  if (!toast) return;
  // The current bubble may have ended long ago, since ending does not clear `current`. It then has
  // no timer and no request left, and no second event goes out.
  if (state_->current) supersede(*state_, state_->current, *runLoop_);
  state_->current = toast;
  // The point is worked out from the frame of view_, while the bubble is added to the topmost
  // presented view below.
  centre(*toast, centerPointForPosition(position, *toast, addedPixelsY));
  toast->setAlpha(0);
  std::weak_ptr<View> weakToast = toast;
  std::weak_ptr<ToastState> weakState = state_;
  // The run loop's timers hold the bubble, so the bubble holds the run loop weakly.
  std::weak_ptr<RunLoop> weakRunLoop = runLoop_;
  // The bubble owns this handler, so a strong pointer to the bubble here would be a cycle that
  // keeps it alive.
  toast->setTapHandler([weakToast, weakState, weakRunLoop] {
    auto tapped = weakToast.lock();
    auto state = weakState.lock();
    auto runLoop = weakRunLoop.lock();
    if (tapped && state && runLoop) handleToastTapped(*state, tapped, *runLoop);
  });
  toast->setUserInteractionEnabled(true);
  toast->setExclusiveTouch(true);
  if (auto top = getTopMostViewController()) top->addSubview(toast);
  View::Animation fadeIn{kFadeSeconds, 0, View::AnimationCurve::EaseOut, true, false};
  // The time on screen counts from the end of the fade-in, also when something cut it short.
  toast->animateAlpha(stylingNumber("opacity", 0.8), fadeIn,
                      [weakRunLoop, weakState, weakToast, duration] {
                        auto shown = weakToast.lock();
                        auto runLoop = weakRunLoop.lock();
                        // A bubble tapped or superseded during its fade-in can still get a timer
                        // here. When that fires, the request is gone and no further event is sent.
                        if (shown && runLoop) scheduleTimer(*runLoop, weakState, shown, duration);
                      });
}

void ViewToast::scheduleTimer(RunLoop& runLoop, const std::weak_ptr<ToastState>& state,
                              const std::shared_ptr<View>& toast, double duration) {
  // The timer holds the bubble strongly until it fires or is cancelled, but the state weakly. If
  // the plugin's state goes first, the bubble is still faded out.
  auto timer = runLoop.postAfter(
      duration, [state, toast] { toastTimerDidFinish(state.lock().get(), toast); });
  if (auto alive = state.lock()) alive->timers[toast] = timer;
}

void ViewToast::hideToast() {
  // Leaves the timer running: it later sends the "hide" event for this bubble, at the time first
  // planned.
  if (state_->current) hideToast(state_->current);
}

void ViewToast::hideToast(const std::shared_ptr<View>& toast) {
  TVL_ASSERT_MAIN_THREAD();
  std::weak_ptr<View> weakToast = toast;
  View::Animation fadeOut{kFadeSeconds, 0, View::AnimationCurve::EaseIn, false, true};
  // The bubble leaves its superview only when the fade is over, or it would vanish at once. The
  // weak pointer keeps the view from owning itself through its own animation.
  toast->animateAlpha(0, fadeOut, [weakToast] {
    if (auto hidden = weakToast.lock()) hidden->removeFromSuperview();
  });
}

void ViewToast::toastTimerDidFinish(ToastState* state, const std::shared_ptr<View>& toast) {
  hideToast(toast);
  // The state is null when its owner is gone; the view has been dealt with by then, and there is
  // no one to tell.
  if (!state) return;
  state->timers.erase(toast);
  sendEvent(*state, "hide", toast);
}

void ViewToast::handleToastTapped(ToastState& state, const std::shared_ptr<View>& toast,
                                  RunLoop& runLoop) {
  // Cancelled first, so that the timer does not fade out the bubble a second time.
  cancelTimer(state, toast, runLoop);
  hideToast(toast);
  sendEvent(state, "touch", toast);
}

// To the page, being replaced looks like running out of time: both report "hide", and a tap alone
// reports "touch".
void ViewToast::supersede(ToastState& state, const std::shared_ptr<View>& toast,
                          RunLoop& runLoop) {
  cancelTimer(state, toast, runLoop);
  hideToast(toast);
  sendEvent(state, "hide", toast);
}

void ViewToast::cancelTimer(ToastState& state, const std::shared_ptr<View>& toast,
                            RunLoop& runLoop) {
  // No entry is normal: the timer has fired already or the fade-in has not ended yet.
  if (auto it = state.timers.find(toast); it != state.timers.end()) {
    runLoop.cancel(it->second);
    state.timers.erase(it);
  }
}

void ViewToast::sendEvent(ToastState& state, const std::string& event,
                          const std::shared_ptr<View>& toast) {
  auto& requests = state.requests;
  auto it = requests.find(toast);
  // Either the bubble was shown without a callback or its event has been sent.
  if (it == requests.end()) return;
  // Moved out before the erase, which destroys the entry, and erased before sending, so that a
  // call back into this code finds the request already finished.
  ToastContext request = std::move(it->second);
  requests.erase(it);
  // The delegate is held weakly, so a toast does not keep it alive; once it is gone the event is
  // dropped.
  auto delegate = request.commandDelegate.lock();
  if (!delegate) return;
  json record{{"message", request.message}, {"event", event}};
  if (request.data) record["data"] = *request.data;
  // Unlike the "started" answer in Toast::show, this result does not ask to keep the callback, as
  // no event follows it.
  delegate->sendPluginResult(
      TVLPluginResult::resultWithStatusMessageAsDictionary(TVLResultStatus_OK, record),
      request.callbackId);
}

void ViewToast::makeToastActivity() {
  makeToastActivity(std::string("center"));
}

void ViewToast::makeToastActivity(const ToastPosition& position) {
  TVL_ASSERT_MAIN_THREAD();
  auto& activities = state_->activities;
  // One activity view per view: a second call changes nothing, not even the position.
  if (activities.count(view_) > 0) return;
  auto activity = viewTree_->makeView(Rect{0, 0, 100, 100});
  centre(*activity, centerPointForPosition(position, *activity, 0));
  activity->setBackgroundColor(Color{0, 0, 0, 0.8});
  activity->setAlpha(0);
  activity->setAutoresizingMask(kFlexibleMargins);
  activity->setCornerRadius(20);
  activity->setShadow(kBubbleShadow);
  // Point 50, 50 is the middle of the 100 by 100 box.
  activity->addSubview(viewTree_->makeActivityIndicator(Point{50, 50}));
  activities[view_] = activity;
  view_->addSubview(activity);
  activity->animateAlpha(1, View::Animation{kFadeSeconds, 0, View::AnimationCurve::EaseOut}, {});
}

void ViewToast::hideToastActivity() {
  TVL_ASSERT_MAIN_THREAD();
  auto& activities = state_->activities;
  auto it = activities.find(view_);
  if (it == activities.end()) return;
  auto activity = it->second;
  std::weak_ptr<View> owner = view_;
  std::weak_ptr<ToastState> weakState = state_;
  View::Animation fadeOut{kFadeSeconds, 0, View::AnimationCurve::EaseIn, false, true};
  activity->animateAlpha(0, fadeOut, [activity, owner, weakState] {
    activity->removeFromSuperview();
    // The entry goes when the fade-out ends, not when it starts. Until then makeToastActivity
    // takes the activity view as still present.
    if (auto state = weakState.lock()) state->activities.erase(owner);
  });
}

Point ViewToast::centerPointForPosition(const ToastPosition& position, const View& toast,
                                        int addedPixelsY) const {
  // A point is used as it stands, without addedPixelsY.
  if (const auto* point = std::get_if<Point>(&position)) return *point;
  Rect bounds = view_->frame();
  double h = toast.frame().height;
  double dy = addedPixelsY;
  std::string name = lowercased(position);
  // For a view 400 by 800 and a bubble 40 high, "top" gives y 20 + 32 = 52, "center" 400 and
  // "bottom" 800 - 20 - 32 = 748. A positive addedPixelsY moves each of them down.
  if (name == "top") return Point{bounds.width / 2, h / 2 + 12 + 20 + dy};
  if (name == "center") return Point{bounds.width / 2, bounds.height / 2 + dy};
  // Only logged: an unknown name is then placed like "bottom".
  if (name != "bottom") TVLLog("Warning: Invalid position for toast.");
  return Point{bounds.width / 2, bounds.height - h / 2 - 12 - 20 + dy};
}

std::shared_ptr<View> ViewToast::makeLabel(const std::string& text, bool bold, Rect frame) const {
  // Uses the same "textSize" and default as the measuring in viewForMessage; if the two differed,
  // the text would not fit its frame.
  ViewTree::Label label{text,
                        Font{stylingNumber("textSize", 13), bold},
                        stylingColor("textColor", Color{1, 1, 1, 1}),
                        Color{0, 0, 0, 0},
                        ViewTree::TextAlignment::Center,
                        0,
                        LineBreakMode::WordWrap};
  auto view = viewTree_->makeLabel(frame, label);
  view->setAlpha(1);
  return view;
}

std::shared_ptr<View> ViewToast::viewForMessage(const std::optional<std::string>& message,
                                                const std::optional<std::string>& title,
                                                std::shared_ptr<const Image> image) {
  // The null result makes showToastAddedPixelsY return before it touches the current bubble.
  if (!message && !title && !image) return nullptr;
  double hPad = stylingNumber("horizontalPadding", 16);
  double vPad = stylingNumber("verticalPadding", 12);
  auto bubble = viewTree_->makeView(Rect{});
  bubble->setAutoresizingMask(kFlexibleMargins);
  bubble->setCornerRadius(stylingNumber("cornerRadius", 20));
  bubble->setShadow(kBubbleShadow);
  bubble->setBackgroundColor(stylingColor("backgroundColor", Color{0, 0, 0, 1}));

  double imageLeft = 0, imageWidth = 0, imageHeight = 0;
  std::shared_ptr<View> imageView;
  if (image) {
    imageView = viewTree_->makeImageView(Rect{hPad, vPad, kImageSide, kImageSide}, image);
    imageLeft = hPad;
    imageWidth = imageHeight = kImageSide;
  }
  Rect bounds = view_->frame();
  // Text may take 80 percent of the view, less the image: in a view 400 wide that is 320, or 240
  // beside an image.
  Size limit{bounds.width * 0.8 - imageWidth, bounds.height * 0.8};
  double textSize = stylingNumber("textSize", 13);
  // Without an image the text starts one padding in, at 16. With one it starts at 16 + 80 + 16 =
  // 112.
  double textLeft = imageLeft + imageWidth + hPad;
  Rect titleFrame, messageFrame;
  if (title) {
    Size size = sizeForString(*title, Font{textSize, true}, limit, LineBreakMode::WordWrap);
    titleFrame = Rect{textLeft, vPad, size.width, size.height};
  }
  if (message) {
    Size size = sizeForString(*message, Font{textSize, false}, limit, LineBreakMode::WordWrap);
    // Without a title its frame is all zero, and the message starts one padding down, at 12. Below
    // a title 14 high it starts at 12 + 14 + 12 = 38.
    messageFrame = Rect{textLeft, titleFrame.y + titleFrame.height + vPad, size.width, size.height};
  }
  // A message 100 by 16 with the default padding gives max(32, 16 + 100 + 16) = 132 wide and
  // max(12 + 16 + 12, 24) = 40 high. Beside an image the bubble is 112 + 100 + 16 = 228 wide, and
  // the image sets the height: 80 + 24 = 104.
  double width =
      std::max(imageWidth + 2 * hPad, std::max(titleFrame.x, messageFrame.x) +
                                          std::max(titleFrame.width, messageFrame.width) + hPad);
  double height = std::max(messageFrame.y + messageFrame.height + vPad, imageHeight + 2 * vPad);
  bubble->setFrame(Rect{0, 0, width, height});
  if (title) bubble->addSubview(makeLabel(*title, true, titleFrame));
  if (message) bubble->addSubview(makeLabel(*message, false, messageFrame));
  if (imageView) bubble->addSubview(imageView);
  return bubble;
}

Size ViewToast::sizeForString(const std::string& text, const Font& font, Size constrainedToSize,
                              LineBreakMode lineBreakMode) const {
  if (!textMetrics_) return Size{};
  Size measured = textMetrics_->measure(text, font, constrainedToSize, lineBreakMode);
  // Rounded up, so that a fraction does not cut off the last letter or line: 99.2 becomes 100.
  return Size{std::ceil(static_cast<float>(measured.width)),
              std::ceil(static_cast<float>(measured.height))};
}

// "#FF8000" gives red 1, green 128/255 and blue 0, always opaque. Reading stops at the first
// character that is not a hex digit, so "#FFZ" is 0xFF, pure blue, and text without digits is
// black.
Color ViewToast::colorFromHexString(const std::string& hexString) {
  // The first character is taken to be the "#".
  std::string digits = hexString.size() > 1 ? hexString.substr(1) : std::string();
  if (digits.rfind("0x", 0) == 0 || digits.rfind("0X", 0) == 0) digits.erase(0, 2);
  std::uint64_t value = 0;
  for (char c : digits) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) break;
    int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : asciiLower(c) - 'a' + 10;
    // Capped at each digit, so long input cannot overflow. From nine significant digits on the
    // value stays at the cap, which reads as white.
    value = std::min<std::uint64_t>(value * 16 + static_cast<std::uint64_t>(digit), 0xFFFFFFFFu);
  }
  auto channel = [&](int shift) { return static_cast<double>((value >> shift) & 255) / 255; };
  return Color{channel(16), channel(8), channel(0), 1};
}

// Null without a view tree or a presented view; the caller then adds the bubble nowhere, but its
// timer and event still run.
std::shared_ptr<View> ViewToast::getTopMostViewController() const {
  return viewTree_ ? viewTree_->topPresentedView() : nullptr;
}

}  // namespace tvl
