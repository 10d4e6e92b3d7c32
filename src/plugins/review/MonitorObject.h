#pragma once

#include <cstdint>
#include <memory>

#include "platform/NotificationCenter.h"

namespace tvl {

// Stands for a watched window while it is shown: posts the window-visible notification when
// made and the window-hidden one when it goes, with itself as the object.
class MonitorObject {
 public:
  MonitorObject(std::uintptr_t window, std::shared_ptr<NotificationCenter> center);
  ~MonitorObject();
  MonitorObject(const MonitorObject&) = delete;
  MonitorObject& operator=(const MonitorObject&) = delete;

  std::uintptr_t owner() const { return owner_; }

 private:
  std::uintptr_t owner_;
  std::shared_ptr<NotificationCenter> center_;
};

}  // namespace tvl
