#include "PageChannel.h"

#include <gio/gunixfdlist.h>

#include <string>

#include "CommandOutbox.h"
#include "GRef.h"
#include "SealedFile.h"
#include "WebProcessMessages.h"

namespace {

void documentLoaded(WebKitWebPage* page, gpointer) {
  webkit_web_page_send_message_to_view(page, webkit_user_message_new(tvl::kDocumentReadyMessage, nullptr),
                                       nullptr, nullptr, nullptr);
}

constexpr const char* kMainFrameKey = "tavolin-main-frame";
// The number of the main frame's document, counted from 1 in each page.
constexpr const char* kDocumentKey = "tavolin-document";

guint64 documentOf(WebKitWebPage* page) {
  return GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(page), kDocumentKey));
}

using Value = tvl::GRef<JSCValue>;

// The document's function that takes a value by number, once.
Value takeValueFunction(JSCContext* context) {
  auto take = Value::adopt(jsc_context_get_value(context, tvl::kTakeValueFunction));
  if (jsc_value_is_function(take.get())) return take;
  std::string source = std::string("(() => { const values = new Map(); const take = (n) => { const v = values.get(n); "
                                   "values.delete(n); return v; }; take.put = (n, v) => { values.set(n, v); }; "
                                   "Object.defineProperty(globalThis, '") +
                       tvl::kTakeValueFunction + "', {value: take}); return take; })()";
  return Value::adopt(jsc_context_evaluate(context, source.c_str(), gssize(source.size())));
}

// Parses the value's text, read from its memory file, into the main frame's document, where the
// next script of the host takes it. A value meant for a document that is gone is dropped: no
// script of the new one would take it.
void receiveValue(WebKitWebPage* page, WebKitUserMessage* message) {
  GUnixFDList* files = webkit_user_message_get_fd_list(message);
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!files || !parameters || g_unix_fd_list_get_length(files) != 1 ||
      !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(tt)")))
    return;
  guint64 number = 0;
  guint64 document = 0;
  g_variant_get(parameters, "(tt)", &number, &document);
  tvl::MappedText text(g_unix_fd_list_get(files, 0, nullptr));
  auto* frame = static_cast<WebKitFrame*>(g_object_get_data(G_OBJECT(page), kMainFrameKey));
  if (!text.text() || !frame || document != documentOf(page)) return;
  auto context = tvl::GRef<JSCContext>::adopt(webkit_frame_get_js_context(frame));
  auto value = Value::adopt(jsc_value_new_from_json(context.get(), text.text()));
  auto take = takeValueFunction(context.get());
  if (!value || !take) return;
  auto stored = Value::adopt(jsc_value_object_invoke_method(
      take.get(), "put", G_TYPE_DOUBLE, double(number), JSC_TYPE_VALUE, value.get(), G_TYPE_NONE));
}

// Takes the relay's command for the web view, as a memory file when it can. WebKit's own script
// message would copy a large text into its message, then into a value of the web view's, then
// once more into the host's string. Answers how it was taken (CommandOutbox::Taken).
gint postCommand(const char* name, JSCValue* bytes, const char* frame, gboolean large, gpointer data) {
  auto page = tvl::GRef<WebKitWebPage>::adopt(
      static_cast<WebKitWebPage*>(g_weak_ref_get(static_cast<GWeakRef*>(data))));
  // The message's texts must be UTF-8; a frame line that is not goes the other way.
  if (!page || !name || !frame || !g_utf8_validate(name, -1, nullptr) ||
      !g_utf8_validate(frame, -1, nullptr) || !jsc_value_is_typed_array(bytes) ||
      jsc_value_typed_array_get_type(bytes) != JSC_TYPED_ARRAY_UINT8)
    return gint(CommandOutbox::Taken::No);
  gsize size = 0;
  auto* text = static_cast<const char*>(jsc_value_typed_array_get_data(bytes, &size));
  return gint(CommandOutbox::of(page.get())->post(name, std::string_view(text, size), frame, large));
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
  receiveValue(page, message);
  return TRUE;
}

}  // namespace

// The new document gets its number, which the page's scripts cannot change, and the web view
// learns it: a host script meant for an earlier document checks it and does not run.
void watchFrame(WebKitWebPage* page, WebKitFrame* frame) {
  if (!webkit_frame_is_main_frame(frame)) return;
  // The page hands out its main frame no more; the frame of its newest document is kept.
  g_object_set_data_full(G_OBJECT(page), kMainFrameKey, g_object_ref(frame), g_object_unref);
  guint64 document = documentOf(page) + 1;
  g_object_set_data(G_OBJECT(page), kDocumentKey, GSIZE_TO_POINTER(document));
  auto context = tvl::GRef<JSCContext>::adopt(webkit_frame_get_js_context(frame));
  std::string source = std::string("Object.defineProperty(globalThis, '") + tvl::kDocumentVariable +
                       "', {value: " + std::to_string(document) + "})";
  auto defined = Value::adopt(jsc_context_evaluate(context.get(), source.c_str(), gssize(source.size())));
  CommandOutbox::of(page)->tellNewDocument(
      webkit_user_message_new(tvl::kDocumentMessage, g_variant_new("(t)", document)));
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
