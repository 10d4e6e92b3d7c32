/*
 * Stands in for the system's compose screens: `present` stores the post with its completion, and a
 * test later calls `finish` with the post's index to deliver the outcome.
 */
#pragma once

#include <set>
#include <vector>

#include "platform/MainThread.h"
#include "platform/SocialComposer.h"

namespace tvl {

// Every service has a compose screen; a test says which ones report themselves available.
class SimSocialComposer : public SocialComposer {
 public:
  struct Shown {
    SocialPost post;
    Completion completion;
  };

  bool isAvailableForServiceType(const std::string& type) const override {
    return available.count(type) > 0;
  }
  bool present(const SocialPost& post, Completion completion) override {
    TVL_ASSERT_MAIN_THREAD();
    // Depends on `screens` alone: a service missing from `available` can still be presented.
    if (screens.count(post.serviceType) == 0) return false;
    shown.push_back(Shown{post, std::move(completion)});
    return true;
  }
  void finish(std::size_t index, SocialComposeResult result, const std::string& failure = "") {
    if (index >= shown.size() || !shown[index].completion) return;
    // Taken out before the call, so a second `finish` does nothing and a completion that presents
    // again may grow `shown`.
    auto completion = std::move(shown[index].completion);
    shown[index].completion = nullptr;
    completion(result, failure);
  }

  std::set<std::string> screens = {SLServiceTypeFacebook, SLServiceTypeTwitter,
                                   SLServiceTypeSinaWeibo, SLServiceTypeTencentWeibo};
  // Empty at first, so no service reports itself available until a test adds it.
  std::set<std::string> available;
  std::vector<Shown> shown;
};

}  // namespace tvl
