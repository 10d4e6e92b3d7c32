/*
 * Delivers notifications synchronously, on the posting thread, to the handlers registered under
 * the same name. addObserver returns an Observation holding the center and an id, and resetting
 * that handle removes the entry. The mutex guards the entry list but is never held while a handler
 * runs.
 */
#include "platform/NotificationCenter.h"

#include <algorithm>

namespace tvl {

Observation& Observation::operator=(Observation&& other) noexcept {
  if (this != &other) {
    // Ends the registration this handle already holds, which would otherwise stay in the center
    // with no handle to remove it.
    reset();
    center_ = std::exchange(other.center_, nullptr);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

void Observation::reset() {
  if (center_) center_->remove(id_);
  center_ = nullptr;
  id_ = 0;
}

Observation NotificationCenter::addObserver(const std::string& name, Handler handler,
                                            const void* object) {
  std::lock_guard lock(mutex_);
  auto id = nextId_++;
  // Shared ownership lets post() keep a handler alive while it runs, even if it removes its own
  // entry.
  entries_.push_back({id, name, object, std::make_shared<Handler>(std::move(handler))});
  return Observation(this, id);
}

void NotificationCenter::post(const Notification& notification) {
  // Handlers may add or remove observers while the notification is delivered, so deliver to a
  // snapshot and skip the entries removed in the meantime.
  std::vector<std::pair<std::uint64_t, std::shared_ptr<Handler>>> targets;
  {
    std::lock_guard lock(mutex_);
    for (const auto& entry : entries_) {
      if (entry.name != notification.name) continue;
      // An entry registered with a null object hears every sender.
      if (entry.object && entry.object != notification.object) continue;
      targets.emplace_back(entry.id, entry.handler);
    }
  }
  for (const auto& [id, handler] : targets) {
    bool stillObserving;
    {
      std::lock_guard lock(mutex_);
      stillObserving = std::any_of(entries_.begin(), entries_.end(),
                                   [id = id](const Entry& e) { return e.id == id; });
    }
    if (stillObserving) (*handler)(notification);
  }
}

void NotificationCenter::remove(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
}

}  // namespace tvl
