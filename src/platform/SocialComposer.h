#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ImageCodec.h"

namespace tvl {

// Service types of the social compose screen.
inline constexpr const char* SLServiceTypeFacebook = "com.apple.social.facebook";
inline constexpr const char* SLServiceTypeTwitter = "com.apple.social.twitter";
inline constexpr const char* SLServiceTypeSinaWeibo = "com.apple.social.sinaweibo";
inline constexpr const char* SLServiceTypeTencentWeibo = "com.apple.social.tencentweibo";

struct SocialPost {
  std::string serviceType;
  std::optional<std::string> initialText;
  std::vector<std::shared_ptr<const Image>> images;
  std::vector<std::string> urls;
};

// 1 when the user posted, 0 when cancelled; other values are possible.
using SocialComposeResult = int;

// A screen for posting to a social service. Main thread only.
class SocialComposer {
 public:
  // `failure`, when not empty, says why the screen could not be shown.
  using Completion = std::function<void(SocialComposeResult result, const std::string& failure)>;

  virtual ~SocialComposer() = default;
  virtual bool isAvailableForServiceType(const std::string& serviceType) const = 0;
  // False when there is no screen for the service type; the completion then never runs.
  // Otherwise it runs once, on the main thread, when the screen has closed.
  virtual bool present(const SocialPost& post, Completion completion) = 0;
};

}  // namespace tvl
