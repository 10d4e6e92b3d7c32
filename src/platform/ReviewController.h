#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tvl {

// Part of the description of the window in which the system shows its review prompt.
inline constexpr const char* ReviewWindowDescriptionMarker = "SKStore";

// Posted on the notification centre when a window over the application becomes visible or
// hidden; the value names the class of the object that stands for the window
// ({"className": ...}).
inline constexpr const char* WindowDidBecomeVisibleNotification =
    "WindowDidBecomeVisibleNotification";
inline constexpr const char* WindowDidBecomeHiddenNotification =
    "WindowDidBecomeHiddenNotification";

// A change to one of the windows the system shows over the application.
struct WindowEvent {
  enum Kind { LevelChanged, Closed } kind = LevelChanged;
  std::uintptr_t window = 0;  // identity of the window, stable while it exists
  std::string description;
};

// The system's in-app rating prompt. Main thread only.
class ReviewController {
 public:
  virtual ~ReviewController() = default;
  // The system decides whether the prompt is shown.
  virtual void requestReview() = 0;
  // Window events arrive there, on the main thread; an empty function stops them.
  virtual void setWindowObserver(std::function<void(const WindowEvent&)> observer) = 0;
};

}  // namespace tvl
