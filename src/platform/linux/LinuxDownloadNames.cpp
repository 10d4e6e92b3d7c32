/*
 * Remembers which name a clicked link gave a download, so that the name can be looked up later by
 * URL. A listener that `install` puts into every frame posts the link's address and name,
 * `clicked` queues the pair, and `take` hands a name out once, for an exactly equal URL.
 */
#include "LinuxDownloadNames.h"

#include <algorithm>

#include "webprocess/WebProcessMessages.h"

namespace tvl {

namespace {

constexpr const char* kHandlerName = "tavolinDownloadName";
// With a 17th pair the oldest goes, so clicks whose name is never taken cannot pile up.
constexpr std::size_t kKept = 16;

// Listening in the capture phase on the window sees the click before handlers on the elements
// below can stop it. `closest` finds the link when the click lands on a child, such as an image. A
// bare `download` attribute reads as an empty string and is skipped. The handler's name here must
// match kHandlerName.
constexpr const char* kScript = R"(addEventListener('click', (event) => {
  const link = event.target instanceof Element ? event.target.closest('a[download]') : null;
  if (!link || !link.download || link.origin !== self.origin) return;
  window.webkit.messageHandlers.tavolinDownloadName.postMessage([link.href, link.download]);
}, true);)";

std::string stringAt(JSCValue* array, guint index) {
  auto item = GRef<JSCValue>::adopt(jsc_value_object_get_property_at_index(array, index));
  if (!item || !jsc_value_is_string(item.get())) return "";
  GCharPtr text(jsc_value_to_string(item.get()));
  return text ? text.get() : "";
}

}  // namespace

void LinuxDownloadNames::install(WebKitUserContentManager* content) {
  if (!webkit_user_content_manager_register_script_message_handler(content, kHandlerName,
                                                                   kHostWorldName))
    return;
  auto script = GRef<WebKitUserScript>::adopt(webkit_user_script_new_for_world(
      kScript, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
      kHostWorldName, nullptr, nullptr));
  webkit_user_content_manager_add_script(content, script.get());
  // The detail after "::" limits the signal to this one handler's messages.
  std::string signal = std::string("script-message-received::") + kHandlerName;
  connection_ = connectSignal<void, JSCValue*>(content, signal.c_str(),
                                               [this](JSCValue* value) { clicked(value); });
}

void LinuxDownloadNames::clicked(JSCValue* value) {
  if (!value || !jsc_value_is_array(value)) return;
  std::string url = stringAt(value, 0);
  std::string name = stringAt(value, 1);
  if (url.empty() || name.empty()) return;
  recent_.emplace_back(std::move(url), std::move(name));
  if (recent_.size() > kKept) recent_.pop_front();
}

std::optional<std::string> LinuxDownloadNames::take(const std::string& url) {
  // Searches from the newest pair, so the last of several clicks on the same URL wins.
  auto found = std::find_if(recent_.rbegin(), recent_.rend(),
                            [&](const auto& entry) { return entry.first == url; });
  if (found == recent_.rend()) return std::nullopt;
  std::string name = std::move(found->second);
  // A reverse iterator's `base()` lies one element further on: for a match at index 1,
  // `found.base()` is index 2 and `std::next(found).base()` is index 1, the one to erase.
  recent_.erase(std::next(found).base());
  return name;
}

}  // namespace tvl
