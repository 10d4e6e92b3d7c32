#include "PageChannel.h"

#include <string>

#include "GRef.h"
#include "LargeTextChannel.h"
#include "WebProcessMessages.h"

namespace {

void documentLoaded(WebKitWebPage* page, gpointer) {
  webkit_web_page_send_message_to_view(page, webkit_user_message_new(tvl::kDocumentReadyMessage, nullptr),
                                       nullptr, nullptr, nullptr);
}

using Value = tvl::GRef<JSCValue>;

// Takes the relay's command for the web view, as a memory file when it can. WebKit's own script
// message would copy a large text into its message, then into a value of the web view's, then
// once more into the host's string. Answers how it was taken (LargeTextChannel::Taken).
gint postCommand(const char* name, JSCValue* bytes, const char* frame, gboolean large, gpointer data) {
  auto page = tvl::GRef<WebKitWebPage>::adopt(
      static_cast<WebKitWebPage*>(g_weak_ref_get(static_cast<GWeakRef*>(data))));
  // The message's texts must be UTF-8; a frame line that is not goes the other way.
  if (!page || !name || !frame || !g_utf8_validate(name, -1, nullptr) ||
      !g_utf8_validate(frame, -1, nullptr) || !jsc_value_is_typed_array(bytes) ||
      jsc_value_typed_array_get_type(bytes) != JSC_TYPED_ARRAY_UINT8)
    return gint(LargeTextChannel::Taken::No);
  gsize size = 0;
  auto* text = static_cast<const char*>(jsc_value_typed_array_get_data(bytes, &size));
  return gint(LargeTextChannel::of(page.get())->post(name, std::string_view(text, size), frame, large));
}

void freeWeakRef(gpointer data) {
  auto* ref = static_cast<GWeakRef*>(data);
  g_weak_ref_clear(ref);
  delete ref;
}

// Only the host's world gets the function: the page's scripts cannot post under the host's
// frame facts.
void hostWorldCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  auto context = tvl::GRef<JSCContext>::adopt(webkit_frame_get_js_context_for_script_world(frame, world));
  auto* ref = new GWeakRef;
  g_weak_ref_init(ref, page);
  auto function = Value::adopt(jsc_value_new_function(
      context.get(), tvl::kPostCommandFunction, G_CALLBACK(postCommand), ref, freeWeakRef,
      G_TYPE_INT, 4, G_TYPE_STRING, JSC_TYPE_VALUE, G_TYPE_STRING, G_TYPE_BOOLEAN));
  jsc_context_set_value(context.get(), tvl::kPostCommandFunction, function.get());
}

gboolean userMessageReceived(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  if (g_strcmp0(webkit_user_message_get_name(message), tvl::kValueMessage) != 0) return FALSE;
  LargeTextChannel::of(page)->receiveValue(message);
  return TRUE;
}

}  // namespace

// The new document gets its number, which the page's scripts cannot change, and the web view
// learns it: a host script meant for an earlier document checks it and does not run.
void watchFrame(WebKitWebPage* page, WebKitFrame* frame) {
  if (!webkit_frame_is_main_frame(frame)) return;
  guint64 document = LargeTextChannel::of(page)->documentDidStart(frame);
  auto context = tvl::GRef<JSCContext>::adopt(webkit_frame_get_js_context(frame));
  std::string source = std::string("Object.defineProperty(globalThis, '") + tvl::kDocumentVariable +
                       "', {value: " + std::to_string(document) + "})";
  auto defined = Value::adopt(jsc_context_evaluate(context.get(), source.c_str(), gssize(source.size())));
}

void watchPage(WebKitWebPage* page) {
  g_signal_connect(page, "document-loaded", G_CALLBACK(documentLoaded), nullptr);
  g_signal_connect(page, "user-message-received", G_CALLBACK(userMessageReceived), nullptr);
}

void watchHostWorld() {
  // The world of this name is the one the web view's relays run in; it lives as long as the
  // process does.
  g_signal_connect(webkit_script_world_new_with_name(tvl::kHostWorldName), "window-object-cleared",
                   G_CALLBACK(hostWorldCleared), nullptr);
}
