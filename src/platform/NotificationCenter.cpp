/*
 * Keeps the list of observers and delivers notifications to them. The list lives in a registry
 * that the centre owns and each handle refers to weakly, so a handle can remove its entry while
 * the centre exists and finds nothing to do afterwards. One mutex guards the entries and the id
 * counter, and it is released before a handler runs.
 */
#include "platform/NotificationCenter.h"

#include <algorithm>

namespace tvl {

struct Observation::Registry {
  struct Entry {
    std::uint64_t id;
    std::string name;
    const void* object;
    // Shared with the snapshot in post, so a handler that removes its own observation stays alive
    // until its call returns.
    std::shared_ptr<NotificationCenter::Handler> handler;
  };

  // The caller must hold the mutex.
  bool contains(std::uint64_t id) {
    return std::any_of(entries.begin(), entries.end(),
                       [id](const Entry& e) { return e.id == id; });
  }

  std::mutex mutex;
  std::vector<Entry> entries;
  // Starts at 1 because an empty handle has id 0, which must match no entry.
  std::uint64_t nextId = 1;
};

Observation::Observation(NotificationCenter* center, std::uint64_t id)
    : registry_(center ? center->registry_ : nullptr), id_(id) {}

Observation& Observation::operator=(Observation&& other) noexcept {
  if (this != &other) {
    // Ends the observation held so far; overwriting the id first would leave its entry registered
    // with no handle to remove it.
    reset();
    registry_ = std::exchange(other.registry_, {});
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

void Observation::reset() {
  if (auto registry = registry_.lock()) {
    std::lock_guard lock(registry->mutex);
    std::erase_if(registry->entries, [id = id_](const auto& e) { return e.id == id; });
  }
  registry_.reset();
  id_ = 0;
}

NotificationCenter::NotificationCenter() : registry_(std::make_shared<Observation::Registry>()) {}

Observation NotificationCenter::addObserver(const std::string& name, Handler handler,
                                            const void* object) {
  std::uint64_t id;
  {
    std::lock_guard lock(registry_->mutex);
    id = registry_->nextId++;
    registry_->entries.push_back(
        {id, name, object, std::make_shared<Handler>(std::move(handler))});
  }
  return Observation(this, id);
}

void NotificationCenter::post(const Notification& notification) {
  // Handlers may add or remove observers while the notification is delivered, so deliver to a
  // snapshot and skip the entries removed in the meantime.
  std::vector<std::pair<std::uint64_t, std::shared_ptr<Handler>>> targets;
  {
    std::lock_guard lock(registry_->mutex);
    for (const auto& entry : registry_->entries) {
      if (entry.name != notification.name) continue;
      // An entry without an object takes every notification of its name.
      if (entry.object && entry.object != notification.object) continue;
      targets.emplace_back(entry.id, entry.handler);
    }
  }
  for (const auto& [id, handler] : targets) {
    bool stillObserving;
    {
      std::lock_guard lock(registry_->mutex);
      stillObserving = registry_->contains(id);
    }
    if (stillObserving) (*handler)(notification);
  }
}

}  // namespace tvl
