#pragma once

#include "platform/UserActivity.h"

namespace tvl {

// A plugin that takes activities the application is continued with. The app delegate finds it
// through the registry and reaches it through this interface, so the runtime needs no plugin.
class TVLUserActivityHandler {
 public:
  virtual ~TVLUserActivityHandler() = default;
  // True when the plugin took the activity; false leaves it to the system.
  virtual bool handleUserActivity(const UserActivity& activity) = 0;
};

}  // namespace tvl
