#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "platform/ImageCodec.h"

namespace tvl {

struct ShareItem {
  enum class Kind { Text, Image, File, Link };
  Kind kind = Kind::Text;
  std::string text;                    // Text, or the URL of a File or Link
  std::shared_ptr<const Image> image;  // Image
};

struct ShareSheetRequest {
  std::vector<ShareItem> items;
  std::optional<std::string> subject;
  // Identifiers of the targets not to offer.
  std::vector<std::string> excludedActivityTypes;
  // Where a popover sheet points, in the web view's coordinates.
  std::optional<Rect> popoverSourceRect;
};

// The system's "share with" sheet. Main thread only.
class ShareSheet {
 public:
  // The identifier of the picked target (nothing when none was picked) and whether it finished
  // its work.
  using Completion =
      std::function<void(const std::optional<std::string>& activityType, bool completed)>;

  virtual ~ShareSheet() = default;
  // True where the sheet is shown as a popover pointing at a rectangle (large screens).
  virtual bool presentsAsPopover() const = 0;
  // `completion` runs once, on the main thread, when the sheet has closed.
  virtual void present(const ShareSheetRequest& request, Completion completion) = 0;
};

}  // namespace tvl
