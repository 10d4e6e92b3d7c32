#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tvl {

struct Notification {
  std::string name;
  // Identity of the object the notification is about (a web view), for observers that filter
  // on it; null when there is none.
  const void* object = nullptr;
  // The payload: a URL text, a dictionary, a size.
  nlohmann::json value;
};

class NotificationCenter;

// Observing lasts as long as this handle does. The handle may outlive its centre (a plugin kept
// alive by background work after the host is gone); it then does nothing.
class Observation {
 public:
  Observation() = default;
  Observation(NotificationCenter* center, std::uint64_t id);
  Observation(Observation&& other) noexcept { *this = std::move(other); }
  Observation& operator=(Observation&& other) noexcept;
  Observation(const Observation&) = delete;
  Observation& operator=(const Observation&) = delete;
  ~Observation() { reset(); }

  void reset();

 private:
  friend class NotificationCenter;
  struct Registry;
  std::weak_ptr<Registry> registry_;
  std::uint64_t id_ = 0;
};

// Delivers each notification synchronously, on the posting thread, to the observers of its
// name (and of its object, for observers that gave one), in the order they subscribed.
class NotificationCenter {
 public:
  using Handler = std::function<void(const Notification&)>;

  NotificationCenter();
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  [[nodiscard]] Observation addObserver(const std::string& name, Handler handler,
                                        const void* object = nullptr);
  void post(const Notification& notification);
  void post(const std::string& name, const void* object = nullptr,
            nlohmann::json value = nullptr) {
    post(Notification{name, object, std::move(value)});
  }

 private:
  friend class Observation;

  std::shared_ptr<Observation::Registry> registry_;
};

}  // namespace tvl
