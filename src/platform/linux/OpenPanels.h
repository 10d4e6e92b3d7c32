#pragma once

#include <algorithm>
#include <list>
#include <memory>

#include "GLibSource.h"

namespace tvl {

// The panels a presenter has open. A panel is released from its own signal handlers, so it goes
// in a later turn, once they have returned; the panels still open go with the presenter, so that
// none outlives it or is lost when the application quits. Main thread only.
template <typename Panel>
class OpenPanels {
 public:
  Panel& add(std::shared_ptr<Panel> panel) {
    panels_.push_back(std::move(panel));
    return *panels_.back();
  }

  void release(const Panel* panel) {
    auto it = std::find_if(panels_.begin(), panels_.end(),
                           [panel](const auto& open) { return open.get() == panel; });
    if (it == panels_.end()) return;
    GLibSource::runSoon([doomed = std::move(*it)] {});
    panels_.erase(it);
  }

  // The panel added last, while it is open.
  std::weak_ptr<Panel> newest() const {
    return panels_.empty() ? std::weak_ptr<Panel>() : panels_.back();
  }

 private:
  std::list<std::shared_ptr<Panel>> panels_;
};

}  // namespace tvl
