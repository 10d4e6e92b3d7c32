/*
 * Hands URLs to the desktop through GIO: one method launches the default handler asynchronously
 * and reports the outcome, the other only looks up whether a scheme has a handler.
 */
#include "GioSystemOpener.h"

#include <gio/gio.h>

#include <memory>

#include "LinuxHandles.h"
#include "platform/MainThread.h"

namespace tvl {

void GioSystemOpener::openURL(const std::string& url, std::function<void(bool)> completion) {
  TVL_ASSERT_MAIN_THREAD();
  using Completion = std::function<void(bool)>;
  // The completion travels as a heap copy that the callback takes back into a unique_ptr, so it is
  // freed even when it is empty.
  g_app_info_launch_default_for_uri_async(
      url.c_str(), nullptr, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Completion> completion(static_cast<Completion*>(data));
        GError* raw = nullptr;
        bool launched = g_app_info_launch_default_for_uri_finish(result, &raw);
        GErrorPtr error(raw);
        if (*completion) (*completion)(launched);
      },
      new Completion(std::move(completion)));
}

bool GioSystemOpener::canOpenURL(const std::string& url) const {
  TVL_ASSERT_MAIN_THREAD();
  GCharPtr scheme(g_uri_parse_scheme(url.c_str()));
  // Text without a scheme, such as "page.html", has no handler.
  if (!scheme) return false;
  auto handler = GRef<GAppInfo>::adopt(g_app_info_get_default_for_uri_scheme(scheme.get()));
  return bool(handler);
}

}  // namespace tvl
