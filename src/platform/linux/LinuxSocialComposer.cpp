/*
 * Turns a post into the address of a service's web share page and has the system opener open it.
 * addressFor() decides which services are supported, and present() reports the opener's outcome
 * through the completion.
 */
#include "LinuxSocialComposer.h"

#include "platform/MainThread.h"
#include "platform/URL.h"

namespace tvl {

namespace {

// A result other than posted or cancelled, given with the reason.
constexpr SocialComposeResult kNotOpened = -1;

// Encoded as a query value, so that characters such as "&" in a post do not start a new parameter.
std::string encoded(const std::string& text) {
  return percentEncode(text, URLCharacters::QueryValue);
}

}  // namespace

// Only the first of the post's links is used.
std::string LinuxSocialComposer::addressFor(const SocialPost& post) {
  std::string text = post.initialText.value_or("");
  std::string link = post.urls.empty() ? std::string() : post.urls.front();
  if (post.serviceType == SLServiceTypeTwitter) {
    std::string address = "https://twitter.com/intent/tweet?text=" + encoded(text);
    if (!link.empty()) address += "&url=" + encoded(link);
    return address;
  }
  if (post.serviceType == SLServiceTypeFacebook) {
    // The page takes a link only; the text goes as its quote.
    std::string address = "https://www.facebook.com/sharer/sharer.php?u=" + encoded(link);
    if (!text.empty()) address += "&quote=" + encoded(text);
    return address;
  }
  return {};
}

bool LinuxSocialComposer::isAvailableForServiceType(const std::string& serviceType) const {
  TVL_ASSERT_MAIN_THREAD();
  bool hasPage = serviceType == SLServiceTypeTwitter || serviceType == SLServiceTypeFacebook;
  return hasPage && opener_->canOpenURL("https://");
}

bool LinuxSocialComposer::present(const SocialPost& post, Completion completion) {
  TVL_ASSERT_MAIN_THREAD();
  auto address = addressFor(post);
  // No page for this service: false is the whole answer, and the completion is not called.
  if (address.empty()) return false;
  opener_->openURL(address, [completion = std::move(completion)](
                                const SystemOpener::Failure& failure) {
    // 1 reports the post as made; a failure passes its reason on.
    if (completion) completion(failure ? kNotOpened : 1, failure.value_or(""));
  });
  return true;
}

}  // namespace tvl
