#pragma once

#include <memory>

#include "platform/SocialComposer.h"
#include "platform/SystemOpener.h"

namespace tvl {

// Posts handed to the services' web share pages in the desktop's browser: Twitter and Facebook
// (the two Weibo services have none). Images cannot travel in an address and are left out;
// opening the page counts as posted, and a page the desktop could not open fails with its
// reason. Main thread only.
class LinuxSocialComposer : public SocialComposer {
 public:
  explicit LinuxSocialComposer(std::shared_ptr<SystemOpener> opener) : opener_(std::move(opener)) {}

  bool isAvailableForServiceType(const std::string& serviceType) const override;
  bool present(const SocialPost& post, Completion completion) override;

  // The share page for the post; empty for a service without one.
  static std::string addressFor(const SocialPost& post);

 private:
  std::shared_ptr<SystemOpener> opener_;
};

}  // namespace tvl
