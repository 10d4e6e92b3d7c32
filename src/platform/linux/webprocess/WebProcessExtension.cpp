// The host's module in each web content process of its web views.
#include <webkit/webkit-web-process-extension.h>

#include <string>
#include <vector>

#include "PageChannel.h"
#include "TavolinMediaSource.h"

namespace {

void pageCreated(WebKitWebProcessExtension*, WebKitWebPage* page, gpointer) { watchPage(page); }

void windowObjectCleared(WebKitScriptWorld*, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  watchFrame(page, frame);
}

}  // namespace

// The data is (as): the schemes the host serves and the site folder of its media.
extern "C" G_MODULE_EXPORT void webkit_web_process_extension_initialize_with_user_data(
    WebKitWebProcessExtension* extension, const GVariant* data) {
  const gchar** schemes = nullptr;
  const gchar* root = nullptr;
  g_variant_get(const_cast<GVariant*>(data), "(^a&s&s)", &schemes, &root);
  std::vector<std::string> served;
  for (const gchar** scheme = schemes; scheme && *scheme; ++scheme) served.emplace_back(*scheme);
  g_free(schemes);
  registerMediaSource(served, root ? root : "");
  g_signal_connect(extension, "page-created", G_CALLBACK(pageCreated), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(windowObjectCleared), nullptr);
}
