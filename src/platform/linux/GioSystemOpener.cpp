/*
 * Hands URLs to the desktop's default application and reports how that went. The launch is
 * asynchronous: openURL returns at once, and the outcome reaches the completion from a later GIO
 * callback.
 */
#include "GioSystemOpener.h"

#include <fmt/format.h>
#include <gio/gio.h>

#include <memory>

#include "LinuxHandles.h"
#include "platform/MainThread.h"

namespace tvl {

namespace {

// What the callback needs after openURL has returned; allocated there, and freed by the callback's
// unique_ptr on every path.
struct Opening {
  std::string scheme;
  std::function<void(const SystemOpener::Failure&)> completion;
};

}  // namespace

void GioSystemOpener::openURL(const std::string& url,
                              std::function<void(const Failure&)> completion) {
  TVL_ASSERT_MAIN_THREAD();
  GCharPtr scheme(g_uri_parse_scheme(url.c_str()));
  g_app_info_launch_default_for_uri_async(
      url.c_str(), nullptr, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Opening> opening(static_cast<Opening*>(data));
        GError* raw = nullptr;
        bool launched = g_app_info_launch_default_for_uri_finish(result, &raw);
        GErrorPtr error(raw);
        if (!opening->completion) return;
        if (launched) return opening->completion(std::nullopt);
        // For "mailto:a@b" the text reads "the mailto: URL"; without a parsable scheme it is just
        // "URL".
        std::string what = opening->scheme.empty() ? "URL" : "the " + opening->scheme + ": URL";
        opening->completion(fmt::format("the desktop could not open {}: {}", what,
                                        error ? error->message : "no application took it"));
      },
      new Opening{scheme ? scheme.get() : "", std::move(completion)});
}

bool GioSystemOpener::canOpenURL(const std::string& url) const {
  TVL_ASSERT_MAIN_THREAD();
  GCharPtr scheme(g_uri_parse_scheme(url.c_str()));
  // Text without a scheme has no handler to look up.
  if (!scheme) return false;
  auto handler = GRef<GAppInfo>::adopt(g_app_info_get_default_for_uri_scheme(scheme.get()));
  return bool(handler);
}

}  // namespace tvl
