/*
 * Ties a pair of window notifications to one object's lifetime; both go through center_, which
 * must be set, and carry the class name listeners filter by.
 */
#include "plugins/review/MonitorObject.h"

#include "platform/ReviewController.h"

namespace tvl {

MonitorObject::MonitorObject(std::uintptr_t window, std::shared_ptr<NotificationCenter> center)
    : owner_(window), center_(std::move(center)) {
  center_->post(WindowDidBecomeVisibleNotification, this, {{"className", "MonitorObject"}});
}

MonitorObject::~MonitorObject() {
  center_->post(WindowDidBecomeHiddenNotification, this, {{"className", "MonitorObject"}});
}

}  // namespace tvl
