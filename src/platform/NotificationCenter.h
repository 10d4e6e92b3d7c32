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

// Observing lasts as long as this handle does.
class Observation {
 public:
  Observation() = default;
  Observation(NotificationCenter* center, std::uint64_t id) : center_(center), id_(id) {}
  Observation(Observation&& other) noexcept { *this = std::move(other); }
  Observation& operator=(Observation&& other) noexcept;
  Observation(const Observation&) = delete;
  Observation& operator=(const Observation&) = delete;
  ~Observation() { reset(); }

  void reset();

 private:
  NotificationCenter* center_ = nullptr;
  std::uint64_t id_ = 0;
};

// Delivers each notification synchronously, on the posting thread, to the observers of its
// name (and of its object, for observers that gave one), in the order they subscribed.
class NotificationCenter {
 public:
  using Handler = std::function<void(const Notification&)>;

  [[nodiscard]] Observation addObserver(const std::string& name, Handler handler,
                                        const void* object = nullptr);
  void post(const Notification& notification);
  void post(const std::string& name, const void* object = nullptr,
            nlohmann::json value = nullptr) {
    post(Notification{name, object, std::move(value)});
  }

 private:
  friend class Observation;
  struct Entry {
    std::uint64_t id;
    std::string name;
    const void* object;
    std::shared_ptr<Handler> handler;
  };

  void remove(std::uint64_t id);

  std::mutex mutex_;
  std::vector<Entry> entries_;
  std::uint64_t nextId_ = 1;
};

}  // namespace tvl
