#include "SimViewTree.h"

namespace tvl {

std::shared_ptr<View> SimViewTree::makeStatusBarTapDetector(Rect frame,
                                                             std::function<void()> tapped) {
  auto view = std::make_shared<SimView>(frame);
  tapDetectors_.push_back({view, std::move(tapped)});
  return view;
}

int SimViewTree::tapStatusBar() {
  std::erase_if(tapDetectors_, [](const TapDetector& d) { return d.view.expired(); });
  // A handler may make new detectors; only those present now are tapped.
  auto detectors = tapDetectors_;
  int tapped = 0;
  for (const auto& detector : detectors) {
    auto view = detector.view.lock();
    if (!view || !view->superview()) continue;
    detector.tapped();
    ++tapped;
  }
  return tapped;
}

}  // namespace tvl
