#pragma once

#include "platform/SystemOpener.h"

namespace tvl {

// Opens URLs with the desktop's default handler for their scheme (inside a sandbox GIO goes
// through the open-URI portal); a failure says which scheme and why, as GIO tells it. Main
// thread only.
class GioSystemOpener : public SystemOpener {
 public:
  void openURL(const std::string& url, std::function<void(const Failure&)> completion) override;
  bool canOpenURL(const std::string& url) const override;
};

}  // namespace tvl
