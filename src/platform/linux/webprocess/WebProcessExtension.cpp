// The host's module in each web content process of its web views.
#include <webkit/webkit-web-process-extension.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GOwned.h"
#include "PageChannel.h"
#include "TavolinMediaSource.h"

namespace {

void pageCreated(WebKitWebProcessExtension*, WebKitWebPage* page, gpointer) { watchPage(page); }

void windowObjectCleared(WebKitScriptWorld*, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  awaitMediaSource();
  watchFrame(page, frame);
}

// Takes the list, whose texts belong to the variant.
std::vector<std::string> textsOf(const gchar** list) {
  tvl::GOwned<const gchar*, g_free> owned(list);
  std::vector<std::string> texts;
  for (const gchar** text = list; text && *text; ++text) texts.emplace_back(*text);
  return texts;
}

}  // namespace

// The data is (asas): the schemes the host serves, the site folder of its media, and the
// application's folders whose files pages may name by path.
extern "C" G_MODULE_EXPORT void webkit_web_process_extension_initialize_with_user_data(
    WebKitWebProcessExtension* extension, const GVariant* data) {
  const gchar** schemes = nullptr;
  const gchar* root = nullptr;
  const gchar** appFileRoots = nullptr;
  g_variant_get(const_cast<GVariant*>(data), "(^a&s&s^a&s)", &schemes, &root, &appFileRoots);
  auto roots = textsOf(appFileRoots);
  registerMediaSource(textsOf(schemes), root ? root : "",
                      std::vector<std::filesystem::path>(roots.begin(), roots.end()));
  g_signal_connect(extension, "page-created", G_CALLBACK(pageCreated), nullptr);
  watchHostWorld();
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(windowObjectCleared), nullptr);
}
